// The writing half of the presets document: the JSON text from a PresetsSnapshot alone, off the game
// thread, with the owned copies looked up in a CopyTable (copy_table.h). Each field is one call of the
// writer below, which names its key and writes its value; the writer makes room for every write
// itself, so a new field is one more line in write_item, write_team or write_preset. Against the writer
// it replaced (fragments sized by hand, an estimate of the whole length), worker/document was the same
// within the runs' spread at 10 to 1,000 presets (bench/README.md).
#include "presets/presets_document_from.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "presets/copy_table.h"
#include "presets/json_text.h"

namespace presets {

namespace {

// Writes into a block on the stack and appends the block to the text when it is full: one append per
// block instead of one per fragment (an append per fragment made the worker's part half again as long).
class DocumentWriter {
 public:
  explicit DocumentWriter(std::string& out) : out_(out) {}
  DocumentWriter(const DocumentWriter&) = delete;
  DocumentWriter& operator=(const DocumentWriter&) = delete;
  ~DocumentWriter() { flush(); }

  // Text as it stands: keys with their punctuation, or text already escaped.
  void text(std::string_view fragment) {
    if (fragment.size() > room()) {
      flush();
      if (fragment.size() > kBlock) {
        out_ += fragment;
        return;
      }
    }
    put(fragment);
  }
  void text(char c) {
    make_room(1);
    *end_++ = c;
  }
  // `key` (with its punctuation), then `value` in decimal.
  void number(std::string_view key, std::int32_t value) {
    make_room(key.size() + kDecimalMost);
    put(key);
    // Most numbers of an item are small ids and zeros.
    if (value >= 0 && value < 10) {
      *end_++ = static_cast<char>('0' + value);
      return;
    }
    end_ = std::to_chars(end_, block_ + kBlock, value).ptr;
  }
  // `value` in lower-case hexadecimal, no leading zeros.
  void hex(std::uint64_t value) {
    make_room(kHexMost);
    end_ = write_hex(end_, value);
  }
  // Each byte as two hexadecimal digits.
  void hex_bytes(const unsigned char* bytes, std::size_t count) {
    for (std::size_t b = 0; b < count; ++b) {
      if (b % 64 == 0) make_room(2 * std::min<std::size_t>(count - b, 64));
      std::memcpy(end_, hex_pair(bytes[b]), 2);
      end_ += 2;
    }
  }
  // `raw` as the contents of a JSON string.
  void escaped(std::string_view raw) {
    flush();
    append_json_escaped(out_, raw);
  }
  // Appends what the block holds to the text.
  void flush() {
    out_.append(block_, static_cast<std::size_t>(end_ - block_));
    end_ = block_;
  }

 private:
  static constexpr std::size_t kBlock = 1024;
  static constexpr std::size_t kDecimalMost = 11;  // "-2147483648"
  static constexpr std::size_t kHexMost = 16;

  // Copies `fragment`, for which there is room.
  void put(std::string_view fragment) {
    // An empty view may carry a null pointer, which memcpy must not be given even for 0 bytes.
    if (fragment.empty()) return;
    std::memcpy(end_, fragment.data(), fragment.size());
    end_ += fragment.size();
  }
  std::size_t room() const { return static_cast<std::size_t>(block_ + kBlock - end_); }
  void make_room(std::size_t size) {
    if (room() < size) flush();
  }

  std::string& out_;
  char block_[kBlock];
  char* end_ = block_;
};

// What an item whose id names no owned copy says: 0 for the copy's fields, and no types.
constexpr CopyOfId kNoCopy{};

void write_item(DocumentWriter& out, const CopyTable& copies, const SnapshotItem& item) {
  const CopyOfId* const found = copies.find(item.instance);
  const CopyOfId& copy = found != nullptr ? *found : kNoCopy;
  out.number("{\"slot\":", item.slot);
  out.number(",\"product\":", item.product);
  out.number(",\"paint\":", copy.paint);
  out.number(",\"team\":", copy.team_edition);
  out.number(",\"edition\":", copy.edition);
  out.text(",\"instance\":\"");
  out.hex(item.instance.upper_bits);
  out.text(':');
  out.hex(item.instance.lower_bits);
  out.text("\",\"types\":[");
  out.text(copies.types_of(copy));
  out.text("]}");
}

void write_team(DocumentWriter& out, const PresetsSnapshot& snapshot, const CopyTable& copies,
                const SnapshotTeam& team) {
  out.text("{\"items\":[");
  for (std::uint32_t k = 0; k < team.item_count; ++k) {
    if (k > 0) out.text(',');
    write_item(out, copies, snapshot.items[team.first_item + k]);
  }
  out.number("],\"primary\":", team.primary);
  out.number(",\"accent\":", team.accent);
  out.number(",\"primary_finish\":", team.primary_finish);
  out.number(",\"accent_finish\":", team.accent_finish);
  out.text(",\"paint_raw\":\"");
  out.hex_bytes(team.paint_block.data(), team.paint_block.size());
  out.text("\"}");
}

void write_preset(DocumentWriter& out, const PresetsSnapshot& snapshot, const CopyTable& copies,
                  const SnapshotPreset& preset) {
  out.text("{\"name\":\"");
  out.escaped(std::string_view(snapshot.names).substr(preset.name_offset, preset.name_size));
  out.text(preset.equipped ? "\",\"equipped\":true" : "\",\"equipped\":false");
  out.text(",\"teams\":[");
  for (std::size_t t = 0; t < preset.teams.size(); ++t) {
    if (t > 0) out.text(',');
    if (preset.teams[t] < 0) {
      out.text("null");
    } else {
      write_team(out, snapshot, copies, snapshot.teams[static_cast<std::size_t>(preset.teams[t])]);
    }
  }
  out.text("]}");
}

}  // namespace

http::Response presets_document_from(const PresetsSnapshot& snapshot) {
  const CopyTable copies(snapshot);
  http::Response response{200, {}};
  std::string& text = response.body;
  {
    DocumentWriter out(text);
    out.text("{\"presets\":[");
    for (std::size_t p = 0; p < snapshot.presets.size(); ++p) {
      if (p > 0) out.text(',');
      write_preset(out, snapshot, copies, snapshot.presets[p]);
      if (p == 0) {
        // Presets tend to be alike: room for as many bytes per preset as the first one took, with a
        // quarter to spare. A short guess costs the text a growth or two; room never written is free.
        out.flush();
        text.reserve(text.size() * snapshot.presets.size() * 5 / 4);
      }
    }
    out.text("]}");
  }
  return response;
}

}  // namespace presets
