#pragma once
// The JSON reader capture files are read with. It never recurses (a file of
// a million brackets cannot exhaust the stack), refuses a text beyond its
// limits on size, depth, number of values and members of an object before
// it builds anything, and
// keeps one 8-byte record per value pointing into the text: numbers are
// converted only when asked for (exactly, as strtod in the C locale would),
// strings decoded only when asked for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrig
{

struct JsonLimits
{
    size_t maxBytes = 64 * 1024 * 1024;
    int maxDepth = 64;
    size_t maxValues = 8 * 1024 * 1024;
    // A capture's objects name a few dozen keys; lists (the weights) are long.
    size_t maxMembers = 4096;
};

enum class JsonType
{
    missing,
    null,
    boolean,
    number,
    string,
    array,
    object
};

class JsonDocument;

// A value of a parsed document (or a missing one): a light handle, valid
// while its document lives.
class JsonValue
{
public:
    JsonValue() = default;

    JsonType type() const noexcept;
    bool isMissing() const noexcept { return type() == JsonType::missing; }
    bool isNull() const noexcept { return type() == JsonType::null; }
    bool isNumber() const noexcept { return type() == JsonType::number; }
    bool isString() const noexcept { return type() == JsonType::string; }
    bool isBool() const noexcept { return type() == JsonType::boolean; }
    bool isArray() const noexcept { return type() == JsonType::array; }
    bool isObject() const noexcept { return type() == JsonType::object; }

    // An object's member (the last one of that name, as other readers keep
    // it); missing when there is none or this is no object.
    JsonValue operator[] (std::string_view key) const;
    bool has (std::string_view key) const { return ! (*this)[key].isMissing(); }

    // Elements of an array, members of an object.
    size_t size() const noexcept;
    // An array's element; missing beyond its end.
    JsonValue element (size_t index) const noexcept;

    // An array's elements, in order.
    class Iterator
    {
    public:
        JsonValue operator*() const noexcept { return { document, index }; }
        Iterator& operator++() noexcept
        {
            index = JsonValue (document, index).after();
            return *this;
        }
        bool operator!= (const Iterator& o) const noexcept { return index != o.index; }

    private:
        friend class JsonValue;
        Iterator (const JsonDocument* d, uint32_t i) : document (d), index (i) {}
        const JsonDocument* document = nullptr;
        uint32_t index = 0;
    };
    Iterator begin() const noexcept;
    Iterator end() const noexcept;

    // The number as written, e.g. for a message.
    std::string_view text() const noexcept;
    // The nearest double (NaN or infinite for Python's NaN and Infinity).
    double number() const noexcept;
    // True when the number is a whole number that fits; exact whatever its digits.
    bool wholeNumber (long long& value) const noexcept;
    bool boolean() const noexcept;
    // The decoded text of a string.
    std::string string() const;
    bool is (std::string_view s) const { return isString() && string() == s; }

private:
    friend class JsonDocument;
    JsonValue (const JsonDocument* d, uint32_t i) : document (d), index (i) {}
    uint32_t after() const noexcept; // the index past this value and everything in it

    const JsonDocument* document = nullptr;
    uint32_t index = 0;
};

class JsonDocument
{
public:
    // "" or what is wrong with the text, which must outlive the document.
    std::string parse (std::string_view text, const JsonLimits& = {});
    JsonValue root() const noexcept { return nodes.empty() ? JsonValue() : JsonValue (this, 0); }

private:
    friend class JsonValue;
    struct Node
    {
        uint32_t begin = 0; // where the value starts in the text
        uint32_t extra = 0; // a scalar's length; the index past a container's last value
    };
    std::string_view text;
    std::vector<Node> nodes;
};

} // namespace vrig
