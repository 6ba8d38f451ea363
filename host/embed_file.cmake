# cmake -DINPUT=<file> -DOUTPUT=<file.cc> -P embed_file.cmake
# Writes a C++ source that defines host::sample_garage_json over the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "char(0x\\1)," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
"// Generated from ${INPUT} by host/embed_file.cmake; do not edit.
#include \"sample_garage.h\"

namespace host {

namespace {

const char bytes[] = {
    ${bytes}
    char(0)};

}  // namespace

const std::string_view sample_garage_json(bytes, sizeof bytes - 1);

}  // namespace host
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
