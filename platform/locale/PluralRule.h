#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// A catalogue's plural rule, from its "Plural-Forms: nplurals=N; plural=EXPR;" header: the C
/// expression over n that gettext evaluates (?:, || &&, == != < > <= >=, + - * / %, !, parentheses).
class PluralRule {
public:
    /// Reads the header's value ("nplurals=2; plural=(n != 1);"). Nothing when it is malformed;
    /// `error` then says where.
    static std::optional<PluralRule> parse(std::string_view forms, std::string& error);
    /// The English rule: one form for 1, the other for anything else.
    static PluralRule english();

    int count() const { return count_; }
    /// The form for `n`: 0 to count() - 1. An expression that gives more (or divides by zero)
    /// takes the first form, as gettext does.
    int formFor(unsigned long n) const;

private:
    enum class Op : std::uint8_t {
        Number,
        N,
        Not,
        Mul,
        Div,
        Mod,
        Add,
        Sub,
        Less,
        Greater,
        LessEq,
        GreaterEq,
        Equal,
        NotEqual,
        And,
        Or,
        Choose
    };
    struct Node {
        Op op;
        std::int32_t a = -1, b = -1, c = -1;  // operands, as indices into nodes_
        unsigned long value = 0;
    };
    class Parser;

    unsigned long eval(std::int32_t node, unsigned long n, bool& failed) const;

    int count_ = 2;
    std::vector<Node> nodes_;
    std::int32_t root_ = -1;
};

}  // namespace host
