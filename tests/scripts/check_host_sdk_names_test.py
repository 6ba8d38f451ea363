#!/usr/bin/env python3
"""The name matching of scripts/check-host-sdk, without an SDK: a function as c++filt writes it (from a
MinGW object) and as llvm-undname writes it (from pluginsdk.lib) must come to one form, and a change of
argument type or constness must not."""

import sys
from importlib.machinery import SourceFileLoader
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-host-sdk"
check = SourceFileLoader("check_host_sdk", str(SCRIPT)).load_module()

STRING = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"
MS_STRING = "class std::basic_string<char, struct std::char_traits<char>, class std::allocator<char>>"

# (name, c++filt, llvm-undname, the one form)
SAME = [
    ("plain getter", "LoadoutWrapper::GetLoadout()",
     "public: class ArrayWrapper<int> __cdecl LoadoutWrapper::GetLoadout(void)", "LoadoutWrapper::GetLoadout()"),
    ("const getter", "LoadoutSetWrapper::GetLoadoutData() const",
     "public: struct LoadoutSetData __cdecl LoadoutSetWrapper::GetLoadoutData(void) const",
     "LoadoutSetWrapper::GetLoadoutData() const"),
    ("class template member", "ArrayWrapper<OnlineProductWrapper>::Get(int)",
     "public: class OnlineProductWrapper __cdecl ArrayWrapper<class OnlineProductWrapper>::Get(int)",
     "ArrayWrapper<OnlineProductWrapper>::Get(int)"),
    ("class template destructor", "ArrayWrapper<int>::~ArrayWrapper()",
     "public: __cdecl ArrayWrapper<int>::~ArrayWrapper<int>(void)", "ArrayWrapper<int>::~ArrayWrapper()"),
    ("constructor from an address", "OnlineProductWrapper::OnlineProductWrapper(unsigned long long)",
     "public: __cdecl OnlineProductWrapper::OnlineProductWrapper(unsigned __int64)",
     "OnlineProductWrapper::OnlineProductWrapper(unsigned long long)"),
    ("copy constructor", "OnlineProductWrapper::OnlineProductWrapper(OnlineProductWrapper const&)",
     "public: __cdecl OnlineProductWrapper::OnlineProductWrapper(class OnlineProductWrapper const &)",
     "OnlineProductWrapper::OnlineProductWrapper(OnlineProductWrapper const&)"),
    ("class template copy constructor",
     "ArrayWrapper<ProductAttributeWrapper>::ArrayWrapper(ArrayWrapper<ProductAttributeWrapper> const&)",
     "public: __cdecl ArrayWrapper<class ProductAttributeWrapper>::ArrayWrapper<class ProductAttributeWrapper>("
     "class ArrayWrapper<class ProductAttributeWrapper> const &)",
     "ArrayWrapper<ProductAttributeWrapper>::ArrayWrapper(ArrayWrapper<ProductAttributeWrapper> const&)"),
    ("assignment", "OnlineProductWrapper::operator=(OnlineProductWrapper)",
     "public: class OnlineProductWrapper & __cdecl OnlineProductWrapper::operator=(class OnlineProductWrapper)",
     "OnlineProductWrapper::operator=(OnlineProductWrapper)"),
    ("conversion operator", "OnlineProductWrapper::operator bool() const",
     "public: bool __cdecl OnlineProductWrapper::operator bool(void) const", "OnlineProductWrapper::operator bool() const"),
    ("string by value", f"CVarManagerWrapper::log({STRING})",
     f"public: void __cdecl CVarManagerWrapper::log({MS_STRING})", "CVarManagerWrapper::log(std::string)"),
    ("ABI tag, std::filesystem::path", "GameWrapper::GetDataFolder[abi:cxx11]()",
     "public: class std::filesystem::path __cdecl GameWrapper::GetDataFolder(void)", "GameWrapper::GetDataFolder()"),
    ("std::function of a pointer", "GameWrapper::Execute(std::function<void (GameWrapper*)>)",
     "public: void __cdecl GameWrapper::Execute(class std::function<void __cdecl(class GameWrapper *)>)",
     "GameWrapper::Execute(std::function<void(GameWrapper*)>)"),
    ("nested templates", f"CVarManagerWrapper::registerNotifier({STRING}, std::function<void (std::vector<{STRING}, "
     f"std::allocator<{STRING}> >)>, {STRING}, unsigned char)",
     f"public: void __cdecl CVarManagerWrapper::registerNotifier({MS_STRING}, class std::function<void __cdecl("
     f"class std::vector<{MS_STRING}, class std::allocator<{MS_STRING}>>)>, {MS_STRING}, unsigned char)",
     "CVarManagerWrapper::registerNotifier(std::string,std::function<void(std::vector<std::string,"
     "std::allocator<std::string>>)>,std::string,unsigned char)"),
    ("a word that begins with a keyword", "GameWrapper::SetClassName(enumeration, structure*)",
     "public: void __cdecl GameWrapper::SetClassName(enum enumeration, struct structure *)",
     "GameWrapper::SetClassName(enumeration,structure*)"),
    ("top-level const of a pointer argument", "ItemsWrapper::Find(char const*)",
     "public: void __cdecl ItemsWrapper::Find(char const * const)", "ItemsWrapper::Find(char const*)"),
]

# (name, c++filt, llvm-undname): the same function but for one change, which must show.
DIFFERENT = [
    ("constness", "LoadoutWrapper::GetLoadout() const",
     "public: class ArrayWrapper<int> __cdecl LoadoutWrapper::GetLoadout(void)"),
    ("by reference or by value", f"CVarManagerWrapper::log({STRING} const&)",
     f"public: void __cdecl CVarManagerWrapper::log({MS_STRING})"),
    ("argument type", "ArrayWrapper<int>::Get(long long)", "public: int __cdecl ArrayWrapper<int>::Get(int)"),
    ("class template argument", "ArrayWrapper<ProductWrapper>::Count()",
     "public: int __cdecl ArrayWrapper<class OnlineProductWrapper>::Count(void)"),
    ("wide string", "CVarManagerWrapper::log(std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, "
     "std::allocator<wchar_t> >)", f"public: void __cdecl CVarManagerWrapper::log({MS_STRING})"),
]

NOT_FUNCTIONS = ["vtable for GameWrapper", "typeinfo for LoadoutWrapper", "GameWrapper::instances", "memcpy"]

# (scope as written, an SDK class?)
SCOPES = [("LoadoutWrapper", True), ("ArrayWrapper<OnlineProductWrapper>", True),
          ("BakkesMod::Plugin::BakkesModPlugin", True), ("std::function<void(GameWrapper*)>", False),
          ("presets::PresetsSnapshot", False), ("", False)]


def main():
    failures = []

    def expect(name, got, wanted):
        if got != wanted:
            failures.append(f"{name}: got {got!r}, expected {wanted!r}")

    for name, gnu, microsoft, canonical in SAME:
        expect(f"{name} (c++filt)", check.canonical_function(gnu), canonical)
        expect(f"{name} (llvm-undname)", check.canonical_function(microsoft), canonical)
    for name, gnu, microsoft in DIFFERENT:
        a, b = check.canonical_function(gnu), check.canonical_function(microsoft)
        if a is None or b is None or a == b:
            failures.append(f"{name}: {a!r} and {b!r} should be two functions")
    for text in NOT_FUNCTIONS:
        expect(f"not a function: {text}", check.canonical_function(text), None)
    classes = {"LoadoutWrapper", "ArrayWrapper", "BakkesModPlugin", "GameWrapper"}
    for scope, sdk in SCOPES:
        expect(f"scope {scope!r}", check.is_sdk_scope(scope, classes), sdk)
    expect("scope of a template member", check.scope_of("ArrayWrapper<OnlineProductWrapper>::Get(int)"),
           "ArrayWrapper<OnlineProductWrapper>")

    for failure in failures:
        print(f"FAIL {failure}")
    print(f"check-host-sdk names: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
