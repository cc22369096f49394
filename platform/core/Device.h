#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

/// Screen size in pixels.
struct Screen {
    int width = 1280;
    int height = 720;
};

struct LocalDate {
    int year = 2024;
    int month = 1;  // 1 to 12
    int day = 1;
};

/// The device's local date: the system clock unless a date is set.
class DeviceClock {
public:
    LocalDate today() const;
    /// Milliseconds since the Unix epoch: the set time, else midnight UTC of the set date, else
    /// the system clock.
    std::int64_t epochMilliseconds() const;
    void setEpochMilliseconds(std::int64_t ms) { time_ = ms; }
    void setDate(LocalDate date) {
        fixed_ = true;
        date_ = date;
    }

private:
    bool fixed_ = false;
    LocalDate date_;
    std::optional<std::int64_t> time_;
};

/// What the application was asked to do outside the game: open addresses, quit.
class Application {
public:
    void openURL(const std::string& url);
    void quit();
    bool quitRequested() const { return quitRequested_; }
    const std::vector<std::string>& openedURLs() const { return opened_; }

    void setTrace(class EventTrace* trace) { trace_ = trace; }

private:
    class EventTrace* trace_ = nullptr;
    std::vector<std::string> opened_;
    bool quitRequested_ = false;
};

}  // namespace host
