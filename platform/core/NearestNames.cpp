#include "platform/core/NearestNames.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/World.h"
#include "platform/text/Ascii.h"

namespace host {

namespace {

// A hint is a courtesy: its work stays bounded whatever a script or a scene holds. Names longer
// than this are neither hinted at nor suggested, and one hint compares at most kWorkBudget
// characters in all.
constexpr std::size_t kMaxHintBytes = 256;
constexpr std::size_t kWorkBudget = 4'000'000;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toAsciiLower(x) == toAsciiLower(y); });
}

/// The edit distance when it is at most `bound`, else bound + 1; only the diagonal band of width
/// 2 * bound + 1 is computed.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t bound, std::vector<std::size_t>& row) {
    const std::size_t far = bound + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > bound) return far;
    row.assign(b.size() + 1, far);
    for (std::size_t j = 0; j <= std::min(b.size(), bound); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t from = i > bound ? i - bound : 1;
        const std::size_t to = std::min(b.size(), i + bound);
        std::size_t diagonal = row[from - 1];
        row[from - 1] = from == 1 && i <= bound ? i : far;
        std::size_t best = row[from - 1];
        for (std::size_t j = from; j <= to; ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = toAsciiLower(a[i - 1]) == toAsciiLower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost, far});
            best = std::min(best, row[j]);
            diagonal = above;
        }
        if (to < b.size()) row[to + 1] = far;
        if (best >= far) return far;
    }
    return std::min(row[b.size()], far);
}

bool endsWithComponent(std::string_view path, std::string_view tail) {
    if (tail.empty() || path.size() <= tail.size()) return false;
    if (path[path.size() - tail.size() - 1] != '/') return false;
    return sameIgnoringCase(path.substr(path.size() - tail.size()), tail);
}

}  // namespace

std::vector<std::string> nearestNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                      std::size_t limit) {
    if (wanted.empty() || wanted.size() > kMaxHintBytes) return {};
    struct Scored {
        std::size_t score;
        const std::string* name;
    };
    // Near enough: a third of the name's letters wrong, at least two.
    const std::size_t allowed = std::max<std::size_t>(2, wanted.size() / 3);
    const std::size_t slash = wanted.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? wanted : wanted.substr(slash + 1);
    std::vector<Scored> scored;
    std::vector<std::size_t> row;
    std::size_t work = 0;
    for (const std::string& c : candidates) {
        if (c == wanted || c.size() > kMaxHintBytes) continue;
        work += c.size() + wanted.size();
        if (work > kWorkBudget) break;
        // The same name in other letter case, then a path that ends in the name (or in its last
        // part): what a user most likely meant.
        if (sameIgnoringCase(c, wanted)) {
            scored.push_back({0, &c});
            continue;
        }
        if (endsWithComponent(c, wanted) || endsWithComponent(c, last)) {
            scored.push_back({1, &c});
            continue;
        }
        // A name the user typed only part of.
        if (wanted.size() >= 3 && c.size() > wanted.size()) {
            work += c.size() * std::min<std::size_t>(wanted.size(), 16);
            if (std::search(c.begin(), c.end(), wanted.begin(), wanted.end(),
                            [](char x, char y) { return toAsciiLower(x) == toAsciiLower(y); }) != c.end()) {
                scored.push_back({2, &c});
                continue;
            }
        }
        // Not when the whole last name would have to change ("Panel/Lid" is no "Panel/Box").
        work += wanted.size() * (2 * allowed + 1);
        const std::size_t d = editDistance(wanted, c, allowed, row);
        if (d <= allowed && d < last.size()) scored.push_back({2 + d, &c});
    }
    if (scored.empty()) return {};
    // Only the best kind of match: "lst" means "list", not also "get" and "set".
    const std::size_t best = std::min_element(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
                                 return a.score < b.score;
                             })->score;
    std::vector<std::string> out;
    for (const Scored& s : scored) {
        if (out.size() >= limit) break;
        if (s.score == best && std::find(out.begin(), out.end(), *s.name) == out.end()) out.push_back(*s.name);
    }
    return out;
}

std::string joinAlternatives(const std::vector<std::string>& names, std::string_view last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? std::string(last) : std::string(", ");
        out += names[i];
    }
    return out;
}

std::string objectPathHint(const World& world, std::string_view path) {
    if (path.empty() || path.size() > kMaxHintBytes) return {};
    // Each object's path is built once from its parent's, and an object whose path is longer
    // than a hint can show is remembered as such, so a deep chain costs what a flat scene does.
    struct Known {
        std::string path;
        bool tooLong = false;
    };
    std::unordered_map<const GameObject*, Known> known;
    known.reserve(world.objects().size());
    std::vector<const GameObject*> chain;
    std::vector<std::string> paths;
    paths.reserve(world.objects().size());
    for (const GameObject* o : world.objects()) {
        chain.clear();
        const Known* base = nullptr;
        for (const GameObject* g = o; g != nullptr;) {
            if (const auto it = known.find(g); it != known.end()) {
                base = &it->second;
                break;
            }
            chain.push_back(g);
            const Transform* parent = g->transform().parent();
            g = parent != nullptr ? &parent->gameObject() : nullptr;
        }
        if (chain.empty()) continue;  // met again as an ancestor of an earlier object
        Known entry = base != nullptr ? *base : Known{};
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (!entry.tooLong) {
                if (it != chain.rbegin() || base != nullptr) entry.path += '/';
                entry.path += (*it)->name();
                if (entry.path.size() > kMaxHintBytes) {
                    entry.tooLong = true;
                    entry.path.clear();
                }
            }
            known.emplace(*it, entry);
        }
    }
    for (const GameObject* o : world.objects())
        if (const Known& k = known.at(o); !k.tooLong) paths.push_back(k.path);
    return didYouMean(path, paths);
}

std::string didYouMean(std::string_view wanted, const std::vector<std::string>& candidates) {
    const std::vector<std::string> near = nearestNames(wanted, candidates);
    if (near.empty()) return {};
    return " (did you mean " + joinAlternatives(near) + "?)";
}

}  // namespace host
