#pragma once

#include <map>
#include <string>
#include <vector>

extern char** environ;

/// The argument and environment vectors posix_spawn takes: the program and its arguments, and this
/// process's environment with `env` overriding or adding variables. Keep it alive until the spawn.
class SpawnArguments {
public:
    SpawnArguments(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env) {
        argStrings_.push_back(program);
        argStrings_.insert(argStrings_.end(), args.begin(), args.end());
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (env.count(entry.substr(0, entry.find('='))) == 0) envStrings_.push_back(entry);
        }
        for (const auto& [key, value] : env) envStrings_.push_back(key + "=" + value);
        for (auto& s : argStrings_) argv_.push_back(s.data());
        argv_.push_back(nullptr);
        for (auto& s : envStrings_) envp_.push_back(s.data());
        envp_.push_back(nullptr);
    }
    SpawnArguments(const SpawnArguments&) = delete;
    SpawnArguments& operator=(const SpawnArguments&) = delete;

    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }

private:
    std::vector<std::string> argStrings_;
    std::vector<std::string> envStrings_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};
