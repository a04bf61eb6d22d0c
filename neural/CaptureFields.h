#pragma once
// Reading a capture config's fields, each checked exactly: a whole number
// in its range (whatever its digits), a true or false, a list. The first
// problem met is kept, named by the field, and every later read returns a
// harmless value, so a reader may read on and look once at the end.
#include "neural/CaptureJson.h"
#include "neural/NeuralActivation.h"

#include <string>
#include <vector>

namespace vrig
{

class CaptureFields
{
public:
    CaptureFields (JsonValue object, std::string& problemSink) : fields (object), problem (problemSink) {}

    JsonValue operator[] (const char* key) const { return fields[key]; }
    bool has (const char* key) const { return fields.has (key); }
    bool failed() const { return ! problem.empty(); }
    void fail (const std::string& why)
    {
        if (problem.empty())
            problem = why;
    }

    // A whole number in low..high; `fallback` when the field is absent and
    // a fallback is allowed (required fields pass none).
    int integer (const char* key, int low, int high, const int* fallback = nullptr);
    int integerOr (const char* key, int fallback, int low, int high) { return integer (key, low, high, &fallback); }
    bool flag (const char* key, const bool* fallback = nullptr);
    bool flagOr (const char* key, bool fallback) { return flag (key, &fallback); }
    std::vector<int> integers (const char* key, int low, int high);
    double number (const char* key);

private:
    JsonValue fields;
    std::string& problem;
};

// "\"channels\" = 18446744073709551617": the value as written, cut short.
std::string quoted (const char* key, JsonValue value);

// An activation as the format gives it: a name, or an object with its type
// and parameters. `problem` names what is wrong.
NeuralActivation readActivation (JsonValue, std::string& problem);

} // namespace vrig
