#include "platform/core/NearestNames.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/text/Ascii.h"

namespace host {

namespace {

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = toAsciiLower(a[i - 1]) == toAsciiLower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool endsWithComponent(std::string_view path, std::string_view tail) {
    if (tail.empty() || path.size() <= tail.size()) return false;
    const std::string_view end = path.substr(path.size() - tail.size());
    if (path[path.size() - tail.size() - 1] != '/') return false;
    return std::equal(end.begin(), end.end(), tail.begin(),
                      [](char x, char y) { return toAsciiLower(x) == toAsciiLower(y); });
}

}  // namespace

std::vector<std::string> nearestNames(std::string_view wanted, const std::vector<std::string>& candidates,
                                      std::size_t limit) {
    struct Scored {
        std::size_t score;
        const std::string* name;
    };
    // Near enough: a third of the name's letters wrong, at least two.
    const std::size_t allowed = std::max<std::size_t>(2, wanted.size() / 3);
    std::vector<Scored> scored;
    for (const std::string& c : candidates) {
        if (c == wanted) continue;
        // A path that ends in the name (or in the name's last part) is what a user most likely meant.
        const std::size_t slash = wanted.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? wanted : wanted.substr(slash + 1);
        if (endsWithComponent(c, wanted) || endsWithComponent(c, last)) {
            scored.push_back({0, &c});
            continue;
        }
        // A name the user typed only part of.
        if (wanted.size() >= 3 && std::search(c.begin(), c.end(), wanted.begin(), wanted.end(), [](char x, char y) {
                                      return toAsciiLower(x) == toAsciiLower(y);
                                  }) != c.end()) {
            scored.push_back({1, &c});
            continue;
        }
        // Not when the whole last name would have to change ("Panel/Lid" is no "Panel/Box").
        const std::size_t d = editDistance(wanted, c);
        if (d <= allowed && d < last.size()) scored.push_back({d, &c});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
    std::vector<std::string> out;
    for (const Scored& s : scored) {
        if (out.size() >= limit) break;
        if (std::find(out.begin(), out.end(), *s.name) == out.end()) out.push_back(*s.name);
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
    std::vector<std::string> paths;
    paths.reserve(world.objects().size());
    for (const GameObject* o : world.objects()) {
        std::string p = o->name();
        for (const Transform* t = o->transform().parent(); t != nullptr; t = t->parent())
            p = t->gameObject().name() + "/" + p;
        paths.push_back(std::move(p));
    }
    return didYouMean(path, paths);
}

std::string didYouMean(std::string_view wanted, const std::vector<std::string>& candidates) {
    const std::vector<std::string> near = nearestNames(wanted, candidates);
    if (near.empty()) return {};
    return " (did you mean " + joinAlternatives(near) + "?)";
}

}  // namespace host
