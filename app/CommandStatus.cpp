#include "app/CommandStatus.h"

#include <iostream>

#include "platform/log/Log.h"

int fail(int status, const std::string& message) {
    std::cerr << "sceneplay: " << host::escapeControlCharacters(message) << '\n';
    return status;
}

int fail(int status, const std::vector<std::string>& lines) {
    // Each line escaped on its own, so that no text inside one can start another.
    const char* prefix = "sceneplay: ";
    for (const std::string& line : lines) {
        std::cerr << prefix << host::escapeControlCharacters(line) << '\n';
        prefix = "  ";
    }
    return status;
}
