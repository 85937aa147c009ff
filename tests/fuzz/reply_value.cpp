// Backend replies: reading any body, then stepping into members and elements chosen by the input, reading
// text, boolean and integer at every step.
#include "net/ReplyValue.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Step {
    bool byIndex;
    std::size_t index;
    std::string name;
};

void readAll(const quorzy::ReplyValue& value) {
    (void)value.text();
    (void)value.boolean();
    (void)value.integer();
    (void)value.isContainer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<Step> steps(input.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (Step& step : steps) {
        step.byIndex = input.ConsumeBool();
        if (step.byIndex)
            step.index = input.ConsumeIntegralInRange<std::size_t>(0, 16);
        else
            step.name = input.ConsumeRandomLengthString(16);
    }
    quorzy::ReplyValue value = quorzy::ReplyValue::read(input.ConsumeRemainingBytesAsString());
    readAll(value);
    for (const Step& step : steps) {
        value = step.byIndex ? value[step.index] : value[step.name];
        readAll(value);
    }
    return 0;
}
