/*
 * Reads a model file's top-level "weights" array straight from the raw text, giving up (nullopt or
 * false) on anything that is not plain so that the caller can hand the whole text to JUCE's parser
 * instead. findTopLevelWeights walks the top-level object key by key and uses skipValue to jump
 * over each value without interpreting it. readPlainWeights then reads the span it returns, one
 * number at a time. The span's end is one past the bracket or brace that brings the nesting back
 * to zero, and readPlainWeights never reads that last character.
 */
#include "processor/AmpModelWeightsText.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace
{

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

size_t skipSpace (const char* text, size_t size, size_t position)
{
    while (position < size && isSpace (text[position]))
        ++position;
    return position;
}

// One past the closing quote of the string whose opening quote is at position.
std::optional<size_t> skipString (const char* text, size_t size, size_t position)
{
    // quote is either '"' or '\''. A backslash skips the next character, so an escaped quote does
    // not end the string. An unterminated string gives nullopt.
    const char quote = text[position];
    for (++position; position < size; ++position)
    {
        if (text[position] == '\\')
            ++position;
        else if (text[position] == quote)
            return position + 1;
    }
    return std::nullopt;
}

// One past the value that starts at position.
std::optional<size_t> skipValue (const char* text, size_t size, size_t position)
{
    if (position >= size)
        return std::nullopt;

    const char first = text[position];
    if (first == '"' || first == '\'')
        return skipString (text, size, position);

    if (first == '{' || first == '[')
    {
        // Braces and brackets share one depth counter, so any closing one lowers it. Strings are
        // skipped whole, so brackets inside them do not count: for "[1,[2]]" the depth runs 1, 2,
        // 1, 0, and the result is one past the last ']'.
        int depth = 0;
        while (position < size)
        {
            const char c = text[position];
            if (c == '"' || c == '\'')
            {
                const auto after = skipString (text, size, position);
                if (! after)
                    return std::nullopt;
                position = *after;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return position + 1;
            ++position;
        }
        return std::nullopt;
    }

    // Any other value, such as a number, true or null, runs up to whitespace, a comma or a closing
    // bracket. An empty token, as when a ',' stands where a value should be, gives nullopt.
    const auto start = position;
    while (position < size && ! isSpace (text[position]) && text[position] != ',' && text[position] != '}'
           && text[position] != ']')
        ++position;
    return position > start ? std::optional<size_t> (position) : std::nullopt;
}

} // namespace

std::optional<WeightsSpan> findTopLevelWeights (const char* text, size_t size)
{
    // JUCE's text ends at a zero byte; such text goes to JUCE whole.
    if (std::memchr (text, 0, size) != nullptr)
        return std::nullopt;

    auto position = skipSpace (text, size, 0);
    if (position >= size || text[position] != '{')
        return std::nullopt;
    ++position;

    std::optional<WeightsSpan> found;
    // Counts every "weights" key, so that no such key, or more than one, makes the text not plain.
    int weightsKeys = 0;
    for (;;)
    {
        position = skipSpace (text, size, position);
        if (position >= size || text[position] != '"')
            return std::nullopt;

        // A key with an escape might spell "weights" differently: not plain.
        const auto keyStart = position + 1;
        auto keyEnd = keyStart;
        while (keyEnd < size && text[keyEnd] != '"' && text[keyEnd] != '\\')
            ++keyEnd;
        if (keyEnd >= size || text[keyEnd] != '"')
            return std::nullopt;

        position = skipSpace (text, size, keyEnd + 1);
        if (position >= size || text[position] != ':')
            return std::nullopt;
        position = skipSpace (text, size, position + 1);

        const auto valueStart = position;
        const auto valueEnd = skipValue (text, size, position);
        if (! valueEnd)
            return std::nullopt;
        position = *valueEnd;

        // A byte-for-byte comparison is enough, because a key containing an escape was already
        // refused above.
        if (keyEnd - keyStart == 7 && std::memcmp (text + keyStart, "weights", 7) == 0)
        {
            ++weightsKeys;
            found = WeightsSpan { valueStart, *valueEnd };
        }

        position = skipSpace (text, size, position);
        if (position < size && text[position] == ',')
        {
            ++position;
            continue;
        }
        if (position < size && text[position] == '}')
            break;
        return std::nullopt;
    }

    // found is only dereferenced when weightsKeys is 1, so it is always set at that point.
    if (weightsKeys != 1 || text[found->begin] != '[')
        return std::nullopt;
    return found;
}

bool readPlainWeights (const char* text, WeightsSpan span, std::vector<float>& weights)
{
    // end bounds every scan below, so the closing bracket itself is never read as part of a
    // number.
    const size_t end = span.end - 1; // the closing ']'
    size_t position = span.begin + 1;
    // Guesses one weight per 8 characters: 800 characters between the brackets reserve 100 floats.
    weights.reserve (weights.size() + (end - position) / 8);

    for (;;)
    {
        position = skipSpace (text, end, position);
        // JUCE's parser also takes a ']' straight after a ','.
        if (position == end)
            return true;

        const bool negative = text[position] == '-';
        if (negative)
            ++position;
        const auto numberStart = position;

        // At most 18 digits are accumulated, so integer stays below 10^18 and fits in int64_t.
        int64_t integer = 0;
        int digits = 0;
        while (position < end && isDigit (text[position]))
        {
            // Past 18 digits the value would overflow; such a literal goes to JUCE anyway.
            if (digits < 18)
                integer = integer * 10 + (text[position] - '0');
            ++position;
            ++digits;
        }
        // A lone '-' or a number starting with '.' has no integer digits and is refused.
        if (digits == 0)
            return false;

        bool isDouble = false;
        if (position < end && text[position] == '.')
        {
            isDouble = true;
            const auto fractionStart = ++position;
            while (position < end && isDigit (text[position]))
                ++position;
            if (position == fractionStart)
                return false;
        }
        if (position < end && (text[position] == 'e' || text[position] == 'E'))
        {
            isDouble = true;
            ++position;
            if (position < end && (text[position] == '+' || text[position] == '-'))
                ++position;
            const auto exponentStart = position;
            while (position < end && isDigit (text[position]))
                ++position;
            if (position == exponentStart)
                return false;
        }
        // The token must end at whitespace, a comma or the end of the array: "1.5x" is refused.
        if (position < end && ! isSpace (text[position]) && text[position] != ',')
            return false;

        if (isDouble)
        {
            // The very reading JUCE's parser does, on the same characters.
            juce::CharPointer_UTF8 number (text + numberStart);
            const double value = juce::CharacterFunctions::readDoubleValue (number);
            // If JUCE's reading stops somewhere other than this scan did, the two disagree about
            // the token, so JUCE must judge the whole text. The sign is applied afterwards,
            // because numberStart lies after the '-'.
            if (number.getAddress() != text + position)
                return false;
            weights.push_back ((float) (negative ? -value : value));
        }
        else
        {
            // Longer literals overflow JUCE's integer reading; JUCE judges them.
            if (digits > 18)
                return false;
            // "-3" becomes -3 as int64_t, then -3.0 as a double, then -3.0f.
            weights.push_back ((float) (double) (negative ? -integer : integer));
        }

        // After a number only a comma or the end may follow. A comma followed by ']' ends the loop
        // at the check at the top of the next pass.
        position = skipSpace (text, end, position);
        if (position == end)
            return true;
        if (text[position] != ',')
            return false;
        ++position;
    }
}
