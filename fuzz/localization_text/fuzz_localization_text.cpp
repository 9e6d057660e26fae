// SPDX-License-Identifier: MIT
// Translation tables and the texts in them are content anyone can edit: the
// CSV reader, the table loader and composite formatting must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/localization/composite_format.hpp"
#include "engine/localization/csv.hpp"
#include "engine/localization/string_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Brindlecove::L10n;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ParseCsv(text);

  StringStore store(std::nullopt);
  store.SetLanguages({{"English", "en", "English"}, {"French", "fr", "Français"}});
  (void)store.AddTable("T", text);
  const std::vector<std::string> values{"a", "bb", std::string(text.substr(0, 8))};
  for (const auto& key : store.Keys("T")) {
    (void)FormatComposite(store.GetText("T", key), values);
  }
  (void)FormatComposite(text, values);
  return 0;
}
