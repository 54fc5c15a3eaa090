#pragma once

// The athlete values a structure is compiled with, and the error naming the
// one a structure needs and the athlete lacks.

#include <exception>
#include <optional>
#include <string>

namespace taldo::core {

struct Thresholds {
    std::optional<double> ftp_w{};
    std::optional<double> cp_w{};
    std::optional<double> wprime_j{};
    std::optional<double> lthr{};
    std::optional<double> hr_max{};

    friend bool operator==(const Thresholds &, const Thresholds &) = default;
};

// `metric` is "ftp", "lthr" or "hr_max"; the screens word their own message.
class MissingThreshold : public std::exception {
public:
    explicit MissingThreshold(std::string metric) : metric(std::move(metric)), m_what("missing threshold: " + this->metric) {}

    const char *what() const noexcept override { return m_what.c_str(); }
    friend bool operator==(const MissingThreshold &a, const MissingThreshold &b) { return a.metric == b.metric; }

    std::string metric;

private:
    std::string m_what;
};

} // namespace taldo::core
