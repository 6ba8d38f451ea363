#include "presets/presets_snapshot.h"

namespace presets {

std::size_t snapshot_heap_bytes(const PresetsSnapshot& snapshot) {
  std::size_t bytes = snapshot.presets.capacity() * sizeof(SnapshotPreset) +
                      snapshot.teams.capacity() * sizeof(SnapshotTeam) +
                      snapshot.items.capacity() * sizeof(SnapshotItem) + snapshot.names.capacity() +
                      snapshot.owned.capacity() * sizeof(SnapshotCopy) +
                      snapshot.type_numbers.capacity() * sizeof(std::uint32_t) +
                      snapshot.type_names.capacity() * sizeof(std::string);
  for (const std::string& name : snapshot.type_names) bytes += name.capacity();
  return bytes;
}

}  // namespace presets
