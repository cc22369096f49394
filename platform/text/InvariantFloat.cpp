#include "platform/text/InvariantFloat.h"

#include <cmath>
#include <string>
#include <system_error>

#include "platform/text/FloatChars.h"

namespace {

constexpr std::string_view kCurrencySign = "\xC2\xA4";  // U+00A4, the generic currency sign
constexpr int kExponentCap = 9999;                      // more than any float needs

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    void advance(std::size_t n = 1) { pos_ += n; }
    bool take(char c) {
        if (peek() != c) return false;
        advance();
        return true;
    }
    bool take(std::string_view s) {
        if (text_.substr(pos_, s.size()) != s) return false;
        advance(s.size());
        return true;
    }
    std::size_t pos() const { return pos_; }
    void reset(std::size_t pos) { pos_ = pos; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<float> parseInvariantFloat(std::string_view text) {
    Cursor in(text);
    bool negative = false;
    bool signSeen = false;
    bool parens = false;
    bool currencySeen = false;

    // Leading part: white space, one sign or an opening parenthesis, one currency sign. White space
    // after the sign is only allowed once a currency sign has been seen.
    for (;;) {
        if (isWhite(in.peek()) && !(signSeen && !currencySeen)) {
            in.advance();
        } else if (!signSeen && (in.peek() == '+' || in.peek() == '-')) {
            negative = in.peek() == '-';
            signSeen = true;
            in.advance();
        } else if (!signSeen && in.peek() == '(') {
            negative = true;
            signSeen = true;
            parens = true;
            in.advance();
        } else if (!currencySeen && in.take(kCurrencySign)) {
            currencySeen = true;
        } else {
            break;
        }
    }

    // Digits with group separators before the point; leading zeros carry no information.
    std::string mantissa;
    long long exponent = 0;  // decimal exponent of the last mantissa digit
    bool digits = false;
    bool point = false;
    bool droppedNonZero = false;  // keeps a dropped tail from turning into an exact halfway case
    for (;;) {
        const char c = in.peek();
        if (isDigit(c)) {
            digits = true;
            if (c != '0' || !mantissa.empty()) {
                if (mantissa.size() < 200) {
                    mantissa.push_back(c);
                    if (point) --exponent;
                } else {
                    if (!point) ++exponent;  // digits beyond any float precision still count for the magnitude
                    droppedNonZero = droppedNonZero || c != '0';
                }
            } else if (point) {
                --exponent;
            }
            in.advance();
        } else if (!point && c == '.') {
            point = true;
            in.advance();
        } else if (digits && !point && c == ',') {
            in.advance();
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;

    if (in.peek() == 'e' || in.peek() == 'E') {
        const std::size_t backOff = in.pos();
        in.advance();
        bool negativeExponent = false;
        if (in.take('+')) {
        } else if (in.take('-')) {
            negativeExponent = true;
        }
        if (isDigit(in.peek())) {
            int value = 0;
            while (isDigit(in.peek())) {
                value = value >= kExponentCap ? kExponentCap : value * 10 + (in.peek() - '0');
                if (value > kExponentCap) value = kExponentCap;
                in.advance();
            }
            exponent += negativeExponent ? -value : value;
        } else {
            in.reset(backOff);  // an "e" without digits is not part of the number
        }
    }

    // Trailing part: white space, a sign when none led, the closing parenthesis, the currency sign.
    for (;;) {
        if (isWhite(in.peek())) {
            in.advance();
        } else if (!signSeen && (in.peek() == '+' || in.peek() == '-')) {
            negative = in.peek() == '-';
            signSeen = true;
            in.advance();
        } else if (parens && in.peek() == ')') {
            parens = false;
            in.advance();
        } else if (!currencySeen && in.take(kCurrencySign)) {
            currencySeen = true;
        } else {
            break;
        }
    }
    if (parens || !in.atEnd()) return std::nullopt;

    if (mantissa.empty()) return negative ? -0.0f : 0.0f;
    if (droppedNonZero) {
        mantissa.push_back('1');
        --exponent;
    }
    const std::string canonical = mantissa + "e" + std::to_string(exponent);
    float value = 0.0f;
    const auto [end, ec] = host::fromChars(canonical.data(), canonical.data() + canonical.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Magnitude 10^(digits + exponent - 1): large means overflow, small means underflow.
        if (static_cast<long long>(mantissa.size()) + exponent > 0) return std::nullopt;
        value = 0.0f;
    } else if (ec != std::errc() || end != canonical.data() + canonical.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}
