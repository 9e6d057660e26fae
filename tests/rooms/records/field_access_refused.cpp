// SPDX-License-Identifier: MIT
// Compiled with -fsyntax-only by the rooms_records_refused_* tests: each
// macro selects one accessor that must not compile; with none it must.

#include "rooms/records/record_of.hpp"

#include <cstdint>
#include <tuple>
#include <utility>

namespace Brindlecove::Rooms::Testing {

class Probe final : public RecordOf<Probe> {
    friend RecordOf<Probe>;
    static constexpr auto Fields() {
        return std::tuple{
            Field{"listed", &Probe::_listed, &Probe::listedChange},
        };
    }
    std::int8_t _listed = 0;
    std::int8_t _unlisted = 0;

public:
    FieldEvent<std::int8_t> listedChange;
    [[nodiscard]] std::int8_t listed() const noexcept { return Get<&Probe::_listed>(); }
#if defined(BC_REFUSE_UNLISTED)
    [[nodiscard]] std::int8_t unlisted() const noexcept { return Get<&Probe::_unlisted>(); }
#elif defined(BC_REFUSE_INDEX)
    [[nodiscard]] std::int8_t byIndex() const noexcept { return Get<0>(); }
#else
    [[nodiscard]] std::int8_t unlisted() const noexcept { return _unlisted; }
#endif
};

inline std::int8_t Use(const Probe& probe) { return probe.listed(); }

} // namespace Brindlecove::Rooms::Testing
