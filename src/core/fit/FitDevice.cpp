/*
 * Builds the label of a device. The prefix test compares lowercased copies, while the result keeps
 * its case: manufacturer Foo with model FOO One gives FOO One.
 */
#include "core/fit/FitDevice.h"

#include "core/support/Text.h"
#include "core/support/RecordCoding.h"

namespace taldo::core {

std::string FitDevice::label() const
{
    const std::string m(text::trimmed(model.value_or(std::string())));
    if (m.empty())
        return name;
    const std::string f(text::trimmed(manufacturer.value_or(std::string())));
    if (!f.empty() && !text::lowercased(m).starts_with(text::lowercased(f)))
        return f + " " + m;
    return m;
}

} // namespace taldo::core

TALDO_RECORD_CODER(taldo::core::FitDevice);
