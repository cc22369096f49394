/*
 * Compiles the plural expression of a catalogue header into a small tree and evaluates it for a
 * count. `parse` picks the number of forms and the expression out of the header value, then
 * `Parser` descends through the expression and appends nodes to the rule. Operands are appended
 * before the node that uses them, so the root comes last and links point only backwards. They are
 * indices rather than pointers, which keeps a rule valid when it is copied or moved. `formFor`
 * walks the tree from the root and turns a failed or out-of-range result into form 0.
 */
#include "platform/locale/PluralRule.h"

#include <limits>

#include "platform/text/Ascii.h"

namespace host {

namespace {

// A catalogue is outside input: bound what a rule may cost to read and to evaluate.
constexpr int kMaxDepth = 64;
// The depth limit alone does not bound the tree: a chain such as n+n+n grows one level deeper on
// the left with each operator while the parser's depth stays the same. This limit also bounds how
// deep `eval` recurses.
constexpr std::size_t kMaxNodes = 1024;
constexpr int kMaxForms = 16;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Recursive descent over the expression. Its methods return a node index, or -2 after a failure
// whose reason `fail` has already recorded; -1 marks an operand a node does not have.
class PluralRule::Parser {
public:
    Parser(std::string_view text, PluralRule& rule) : text_(text), rule_(rule) {}

    bool parse(std::string& error) {
        rule_.root_ = condition(0);
        skipSpace();
        // Text left over after a complete expression is an error: in "n 1" the parser stops after
        // n. A negative root already has its own reason.
        if (rule_.root_ >= 0 && pos_ != text_.size()) fail("unexpected text");
        if (!error_.empty()) {
            error = error_ + " at column " + std::to_string(pos_ + 1) + " of \"" + std::string(text_) + "\"";
            return false;
        }
        return true;
    }

private:
    void fail(const char* why) {
        // Keeps the first reason only, since callers further up may report follow-on failures,
        // such as a missing ')'.
        if (error_.empty()) error_ = why;
    }
    void skipSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
    }
    bool take(std::string_view token) {
        skipSpace();
        if (text_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }
    // "<" must not take the start of "<=", "!" not that of "!=".
    bool takeAlone(char c) {
        skipSpace();
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '=') return false;
        ++pos_;
        return true;
    }
    std::int32_t add(Op op, std::int32_t a = -1, std::int32_t b = -1, std::int32_t c = -1, unsigned long value = 0) {
        // Passes a failed operand upwards, so callers can nest calls without testing each result.
        // No node ever links to -2.
        if (a == -2 || b == -2 || c == -2) return -2;
        if (rule_.nodes_.size() >= kMaxNodes) {
            fail("rule too long");
            return -2;
        }
        rule_.nodes_.push_back(Node{op, a, b, c, value});
        return static_cast<std::int32_t>(rule_.nodes_.size() - 1);
    }
    // Depth grows with each '(', each '!' and each branch of ?:, the places where the parser calls
    // itself without a fixed bound.
    bool tooDeep(int depth) {
        if (depth <= kMaxDepth) return false;
        fail("rule nested too deep");
        return true;
    }

    // Both branches are parsed as full conditions, which makes ?: group to the right: "a ? b : c ?
    // d : e" reads as "a ? b : (c ? d : e)".
    std::int32_t condition(int depth) {
        if (tooDeep(depth)) return -2;
        const std::int32_t test = binary(0, depth);
        if (!take("?")) return test;
        const std::int32_t yes = condition(depth + 1);
        if (!take(":")) {
            fail("expected ':'");
            return -2;
        }
        const std::int32_t no = condition(depth + 1);
        return add(Op::Choose, test, yes, no);
    }

    // Binary operators by level, loosest first; each level is left-associative.
    std::int32_t binary(int level, int depth) {
        // Levels 0 to 5 hold the operators and level 6 the operands. In "n%10==1 && n%100!=11",
        // level 1 takes && and gets each comparison whole from level 2, which in turn gets each %
        // from level 5.
        if (level == 6) return unary(depth);
        std::int32_t left = binary(level + 1, depth);
        for (;;) {
            Op op;
            if (level == 0 && take("||"))
                op = Op::Or;
            else if (level == 1 && take("&&"))
                op = Op::And;
            else if (level == 2 && take("=="))
                op = Op::Equal;
            else if (level == 2 && take("!="))
                op = Op::NotEqual;
            else if (level == 3 && take("<="))
                op = Op::LessEq;
            else if (level == 3 && take(">="))
                op = Op::GreaterEq;
            else if (level == 3 && takeAlone('<'))
                op = Op::Less;
            else if (level == 3 && takeAlone('>'))
                op = Op::Greater;
            else if (level == 4 && take("+"))
                op = Op::Add;
            else if (level == 4 && take("-"))
                op = Op::Sub;
            else if (level == 5 && take("*"))
                op = Op::Mul;
            else if (level == 5 && take("/"))
                op = Op::Div;
            else if (level == 5 && take("%"))
                op = Op::Mod;
            else
                return left;
            // The result becomes the left operand of the next round, so "9-3-2" is built as
            // "(9-3)-2".
            left = add(op, left, binary(level + 1, depth));
        }
    }

    std::int32_t unary(int depth) {
        if (tooDeep(depth)) return -2;
        if (takeAlone('!')) return add(Op::Not, unary(depth + 1));
        if (take("(")) {
            const std::int32_t inner = condition(depth + 1);
            if (!take(")")) {
                fail("expected ')'");
                return -2;
            }
            return inner;
        }
        if (take("n")) return add(Op::N);
        skipSpace();
        if (pos_ < text_.size() && isAsciiDigit(text_[pos_])) {
            unsigned long value = 0;
            while (pos_ < text_.size() && isAsciiDigit(text_[pos_])) {
                const unsigned long digit = static_cast<unsigned long>(text_[pos_] - '0');
                // Tests before multiplying, as unsigned overflow would wrap silently. With a
                // 32-bit long, 429496729 may be followed by 5, giving 4294967295, but not by 6.
                if (value > (std::numeric_limits<unsigned long>::max() - digit) / 10) {
                    fail("number too large");
                    return -2;
                }
                value = value * 10 + digit;
                ++pos_;
            }
            return add(Op::Number, -1, -1, -1, value);
        }
        fail("expected n, a number or '('");
        return -2;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    PluralRule& rule_;
    std::string error_;
};

std::optional<PluralRule> PluralRule::parse(std::string_view forms, std::string& error) {
    const std::size_t countAt = forms.find("nplurals");
    // "nplurals" itself contains "plural", so a match right after an 'n' is skipped. In
    // "nplurals=2; plural=(n != 1);" the match at 1 is passed over and the one at 12 taken.
    std::size_t ruleAt = forms.find("plural");
    while (ruleAt != std::string_view::npos && ruleAt > 0 && forms[ruleAt - 1] == 'n')
        ruleAt = forms.find("plural", ruleAt + 1);
    if (countAt == std::string_view::npos || ruleAt == std::string_view::npos) {
        error = "no nplurals= and plural= in \"" + std::string(forms) + "\"";
        return std::nullopt;
    }
    std::size_t at = countAt + 8;
    while (at < forms.size() && isSpace(forms[at])) ++at;
    int count = 0;
    if (at < forms.size() && forms[at] == '=') {
        ++at;
        while (at < forms.size() && isSpace(forms[at])) ++at;
        // Stops as soon as the count exceeds the limit, so a long run of digits cannot overflow:
        // "99999" ends at 99 and is refused below. Without any digits the count stays 0 and is
        // refused too.
        while (at < forms.size() && isAsciiDigit(forms[at]) && count <= kMaxForms)
            count = count * 10 + (forms[at++] - '0');
    }
    if (count < 1 || count > kMaxForms) {
        error = "nplurals must be 1 to " + std::to_string(kMaxForms) + " in \"" + std::string(forms) + "\"";
        return std::nullopt;
    }
    std::size_t exprAt = ruleAt + 6;
    while (exprAt < forms.size() && isSpace(forms[exprAt])) ++exprAt;
    if (exprAt >= forms.size() || forms[exprAt] != '=') {
        error = "no plural= in \"" + std::string(forms) + "\"";
        return std::nullopt;
    }
    ++exprAt;
    const std::size_t end = forms.find(';', exprAt);
    // The closing ';' is optional; without it the expression runs to the end of the header value.
    const std::string_view expression = forms.substr(exprAt, end == std::string_view::npos ? end : end - exprAt);

    PluralRule rule;
    rule.count_ = count;
    Parser parser(expression, rule);
    if (!parser.parse(error)) return std::nullopt;
    return rule;
}

PluralRule PluralRule::english() {
    std::string error;
    // Dereferenced unchecked because the literal is well formed. For n = 1 the comparison gives
    // form 0, for any other count form 1.
    return *parse("nplurals=2; plural=(n != 1);", error);
}

// Operands are evaluated only when `a` or `b` is called, so &&, || and ?: skip what C would skip,
// and a division by zero in a branch not taken does no harm. Arithmetic is unsigned: n-2 for n = 1
// wraps to the largest value. `failed` is only ever set here, never cleared.
unsigned long PluralRule::eval(std::int32_t index, unsigned long n, bool& failed) const {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    const auto a = [&] { return eval(node.a, n, failed); };
    const auto b = [&] { return eval(node.b, n, failed); };
    switch (node.op) {
        case Op::Number: return node.value;
        case Op::N: return n;
        case Op::Not: return a() == 0;
        case Op::Mul: return a() * b();
        case Op::Div:
        case Op::Mod: {
            const unsigned long x = a();
            const unsigned long y = b();
            if (y == 0) {
                failed = true;
                return 0;
            }
            return node.op == Op::Div ? x / y : x % y;
        }
        case Op::Add: return a() + b();
        case Op::Sub: return a() - b();
        case Op::Less: return a() < b();
        case Op::Greater: return a() > b();
        case Op::LessEq: return a() <= b();
        case Op::GreaterEq: return a() >= b();
        case Op::Equal: return a() == b();
        case Op::NotEqual: return a() != b();
        case Op::And: return a() != 0 && b() != 0;
        case Op::Or: return a() != 0 || b() != 0;
        case Op::Choose: return a() != 0 ? b() : eval(node.c, n, failed);
    }
    return 0;
}

int PluralRule::formFor(unsigned long n) const {
    if (root_ < 0) return 0;
    bool failed = false;
    const unsigned long form = eval(root_, n, failed);
    // Compared as unsigned long before narrowing, so a huge result cannot become a negative or
    // small int. With two forms and the rule "n", a count of 5 gives form 0.
    return failed || form >= static_cast<unsigned long>(count_) ? 0 : static_cast<int>(form);
}

}  // namespace host
