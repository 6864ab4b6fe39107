/*
 * Finds a setting in three layers and tests it before handing it out. An override set in code wins
 * over a BEATSLING_ environment variable, which wins over the JSON file; get() loads that file on
 * first use, and loadText flattens it into dotted keys with line numbers. Each typed getter goes
 * through checked(), which throws SettingsError for a value that does not fit instead of falling
 * back to the default. check() tests the file and the environment without waiting for a read, and
 * store() writes one value back to the file.
 */
#include "engine/Settings.h"
#include "engine/ProgramServices.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/QuotedText.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

constexpr const char* kFileEnv = "BEATSLING_SETTINGS";
// BEATSLING_* variables that are not settings keys.
constexpr std::string_view kOtherEnv[] = {kFileEnv, "BEATSLING_ASSETS"};

// The first variable that is set and not empty decides. An empty result means there is no place
// for a file: load() then carries on without one, while store() throws.
std::string defaultSettingsPath() {
    if (const char* p = std::getenv(kFileEnv); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/beatsling/settings.json";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/beatsling/settings.json";
    return "";
}

// Counts the newlines before the byte, so a newline itself belongs to the line it ends. A position
// past the end gives the last line.
int lineAt(const std::string& text, size_t byte) {
    int line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string dotted;
    for (const auto& s : parts) dotted += (dotted.empty() ? "" : ".") + s;
    return dotted;
}

// Edit distance, ignoring case: how far a typed key is from a known one.
size_t distance(std::string_view a, std::string_view b) {
    // One row of the edit table is enough: row[j] is the cost of turning the part of a read so far
    // into the first j characters of b. At the start that part is empty, so the cost is j
    // insertions.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Kept because the next column needs the previous row's value here as its diagonal,
            // and the line below overwrites it.
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The cheapest of dropping a character, adding one, or matching or replacing one. Two
            // swapped letters count as two replacements, so "widht" is 2 away from "width".
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// The known key nearest to `typed`, compared by key or by environment variable name.
std::string nearestKey(std::string_view typed, bool byEnvName) {
    std::string best;
    size_t bestDistance = SIZE_MAX;
    for (const SettingDefinition& d : settingDefinitions()) {
        size_t n = byEnvName ? distance(typed, Settings::envName(d.key)) : distance(typed, d.key);
        // A tie keeps the key that stands earlier in the table.
        if (n < bestDistance) {
            bestDistance = n;
            best = d.key;
        }
    }
    return best;
}

// The stream's default of six significant digits applies, so 540 stays "540" but 4294967296 reads
// "4.29497e+09". This is for messages only.
std::string formatNumber(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Turns "a|b|c" into "a, b or c". The last word has no bar after it, so the text's end stands in
// for one and also picks " or " as the joiner.
std::string choiceList(std::string_view choices) {
    std::string out;
    size_t from = 0;
    while (from <= choices.size()) {
        size_t bar = choices.find('|', from);
        if (bar == std::string_view::npos) bar = choices.size();
        if (!out.empty()) out += bar == choices.size() ? " or " : ", ";
        out += choices.substr(from, bar - from);
        from = bar + 1;
    }
    return out;
}

// Compares whole words between the bars; a plain search would accept "skip" for "skipped".
bool isChoice(std::string_view choices, std::string_view value) {
    size_t from = 0;
    while (from <= choices.size()) {
        size_t bar = choices.find('|', from);
        if (bar == std::string_view::npos) bar = choices.size();
        if (choices.substr(from, bar - from) == value) return true;
        from = bar + 1;
    }
    return false;
}

// Both limits are included. The answer is the wanted range in words, such as "an integer from 1 to
// 16384", or nothing when the value fits.
std::optional<std::string> outOfRange(const SettingDefinition& def, double v, std::string_view what) {
    if (v >= def.min && v <= def.max) return std::nullopt;
    std::string want(what);
    if (std::isfinite(def.min) && std::isfinite(def.max))
        want += " from " + formatNumber(def.min) + " to " + formatNumber(def.max);
    else if (std::isfinite(def.min)) want += " of at least " + formatNumber(def.min);
    else want += " of at most " + formatNumber(def.max);
    return want;
}

// Finds where a malformed file goes wrong: the line, and the key being read there.
struct ErrorSax : nlohmann::json_sax<nlohmann::json> {
    // A reference, so the text must outlive the handler.
    const std::string& text;
    std::vector<std::string> path;
    // One entry per open object: true if the object was the value of a key and so added a name to
    // path. The top level and objects directly inside arrays hold false, and closing them must
    // leave path alone.
    std::vector<bool> isObject;
    std::string pendingKey;  // the key whose value is being read
    std::string lastKey;     // the last key of the current object, for errors between members
    std::string error;

    explicit ErrorSax(const std::string& t) : text(t) {}
    bool scalar() {
        pendingKey.clear();
        return true;
    }
    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override {
        if (!pendingKey.empty()) {
            path.push_back(pendingKey);
            pendingKey.clear();
            isObject.push_back(true);
        } else {
            isObject.push_back(false);
        }
        lastKey.clear();
        return true;
    }
    bool key(string_t& k) override {
        pendingKey = k;
        lastKey = k;
        return true;
    }
    bool end_object() override {
        if (!isObject.empty() && isObject.back() && !path.empty()) {
            // Back in the parent, the object just closed is the last key read, so an error after
            // its brace is placed there.
            lastKey = path.back();
            path.pop_back();
        } else {
            lastKey.clear();
        }
        if (!isObject.empty()) isObject.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        // Without this, an object inside the array would take the array's key as its own name.
        pendingKey.clear();
        return true;
    }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        std::ostringstream m;
        // The parser counts bytes from 1, lineAt from 0.
        m << "line " << lineAt(text, position > 0 ? position - 1 : 0);
        auto p = path;
        // For {"window": {"width": x}} the path holds "window" and the pending key is "width", so
        // the message names "window.width".
        const std::string& k = pendingKey.empty() ? lastKey : pendingKey;
        if (!k.empty()) p.push_back(k);
        if (!p.empty()) m << ", key \"" << joined(p) << "\"";
        // The parser quotes what it last read, which may be part of a secret.
        const SettingDefinition* def = findSetting(p.empty() ? std::string() : joined(p));
        if (def && def->secret) m << ": malformed (value not shown)";
        else m << ": " << ex.what();
        error = m.str();
        return false;
    }
};

// The line where the text first opens more than kMaxNesting objects or arrays at once, if it
// does. Checked before the text is parsed, as every later step costs more with each level.
std::optional<int> tooDeepAt(const std::string& text) {
    int depth = 0;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            // Brackets inside a string are text and must not count as nesting. The character after
            // a backslash is stepped over, so an escaped quote does not end the string.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
                else if (text[i] == '\n') ++line;
            }
        } else if (c == '{' || c == '[') {
            if (++depth > Settings::kMaxNesting) return line;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::nullopt;
}

// The line each key stands on, by its dotted name, in a text that already parsed. Keys inside
// arrays are not settings and are skipped. A key given twice (twice in one object, or nested and
// flat, as {"a": {"b": 1}, "a.b": 2}) throws SettingsError naming both lines: JSON readers keep
// one of the two without a word, so the file would not mean what it says.
std::map<std::string, int> keyLines(const std::string& text, const std::string& fileName) {
    std::map<std::string, int> lines;
    std::vector<std::optional<std::string>> stack;  // dotted name of each open object; none for arrays
    std::optional<std::string> key;                 // a key just read, waiting for its value
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            // In JSON a string followed by a colon is a key; any other string is a value.
            size_t after = text.find_first_not_of(" \t\r\n", j + 1);
            bool isKey = after != std::string::npos && text[after] == ':';
            if (isKey && !stack.empty() && stack.back()) {
                // The text parsed as a whole, so this is a JSON string; should it not be, the raw
                // name only costs a line number.
                const std::string quoted = text.substr(i, std::min(j, text.size() - 1) - i + 1);
                // Parsing the quoted name resolves its escapes. The same key spelled with and
                // without escapes is then caught as a duplicate, and the names match those
                // flatten() makes.
                auto parsed = nlohmann::json::parse(quoted, nullptr, false);
                std::string name = parsed.is_string() ? parsed.get<std::string>() : quoted;
                std::string dotted = stack.back()->empty() ? name : *stack.back() + "." + name;
                if (auto [at, fresh] = lines.emplace(dotted, line); !fresh)
                    throw SettingsError("settings file " + fileName + ": lines " + std::to_string(at->second) +
                                        " and " + std::to_string(line) + " both give key \"" + dotted + "\"");
                key = dotted;
            } else {
                key.reset();
            }
            // Jumps to the closing quote, so brackets within the string do not disturb the stack.
            i = j;
        } else if (c == '{') {
            // The top level gets an empty name, which adds no prefix to its keys. An object inside
            // an array gets none, and neither does anything nested in it, so their keys are
            // skipped.
            if (stack.empty()) stack.push_back(std::string());
            else if (key && stack.back()) stack.push_back(*key);
            else stack.push_back(std::nullopt);
            key.reset();
        } else if (c == '[') {
            stack.push_back(std::nullopt);
            key.reset();
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) stack.pop_back();
            key.reset();
        }
    }
    return lines;
}

// Turns {"window": {"width": 540}} into "window.width" with the text "540". Numbers, truth values,
// nulls and arrays are kept as JSON text; isString records whether the file had quotes, since
// "540" and 540 end up as the same text. An empty object leaves no entry. The recursion is bounded
// because loadText checks the nesting first.
void flatten(const nlohmann::json& j, const std::string& prefix, std::map<std::string, std::string>& out,
             std::map<std::string, bool>& isString) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object()) {
            flatten(*it, key, out, isString);
        } else if (it->is_string()) {
            out[key] = it->get<std::string>();
            isString[key] = true;
        } else {
            out[key] = it->dump();
            isString[key] = false;
        }
    }
}

}  // namespace

const SettingDefinition* findSetting(std::string_view key) {
    for (const SettingDefinition& d : settingDefinitions())
        if (d.key == key) return &d;
    return nullptr;
}

// Quoting matters only for values from the file: overrides and environment variables are plain
// text, so a number there is judged by its text alone.
std::optional<std::string> settingProblem(const SettingDefinition& def, const std::string& text, bool quoted,
                                          bool fromFile) {
    switch (def.type) {
        case SettingType::String:
            if (fromFile && !quoted) return std::string("a string");
            if (!def.choices.empty() && !isChoice(def.choices, text)) return choiceList(def.choices);
            if (def.check)
                if (const char* want = def.check(text)) return std::string(want);
            return std::nullopt;
        case SettingType::Number: {
            if (fromFile && quoted) return std::string("a number");
            char* end = nullptr;
            // strtod sets errno on failure but does not clear it on success, so an old ERANGE
            // would make a good value look bad.
            errno = 0;
            double d = std::strtod(text.c_str(), &end);
            // Out of range or not finite ("inf", "nan" from the environment) is never a usable value.
            if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(d))
                return std::string("a finite number");
            return outOfRange(def, d, "a number");
        }
        case SettingType::Int: {
            if (fromFile && quoted) return std::string("an integer");
            char* end = nullptr;
            errno = 0;
            // Parsing stops at the first character that does not fit, so "12px" and "5.0" leave a
            // rest behind and are refused below.
            long long n = std::strtoll(text.c_str(), &end, 10);
            // strtoll clamps what does not fit; a clamped value would pass for the one written.
            if (text.empty() || *end != '\0') return std::string("an integer");
            if (errno == ERANGE) return std::string("an integer of at most 19 digits");
            return outOfRange(def, static_cast<double>(n), "an integer");
        }
        case SettingType::Bool:
            // Only the two words: a quoted "false" or a 0 read as a truth value would be a guess.
            if (fromFile && quoted) return std::string("true or false (without quotes)");
            if (text == "true" || text == "false") return std::nullopt;
            return std::string("true or false");
    }
    return std::nullopt;
}

// Uses the installed settings, or one shared fallback object if none are installed. If loading
// throws, loaded_ stays false and the next call tries again.
Settings& Settings::get() {
    static Settings fallback;
    Settings* s = installedPieces().settings;
    if (!s) s = &fallback;
    if (!s->loaded_) s->load();
    return *s;
}

// "physics.levelStep" becomes BEATSLING_PHYSICS_LEVELSTEP. The key's case is lost, so a name
// cannot be turned back into a key; check() instead builds the name of each known key and
// compares.
std::string Settings::envName(std::string_view key) {
    std::string out = "BEATSLING_";
    for (char c : key) out += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void Settings::storeNumber(std::string_view key, double value) {
    // JSON has no form for infinity or NaN; the library would write null in their place.
    if (!std::isfinite(value)) throw SettingsError("setting " + std::string(key) + ": not a finite number");
    store(key, nlohmann::json(value).dump());
}

void Settings::storeBool(std::string_view key, bool value) { store(key, value ? "true" : "false"); }

// Changes one key in the file and then in memory. The file is read again and edited rather than
// rebuilt from fileValues_, so everything else in it survives. An override or environment variable
// for the key still wins over the stored value.
void Settings::store(std::string_view key, const std::string& jsonValue) {
    // Text that is not JSON throws here, before the file is touched.
    const nlohmann::json value = nlohmann::json::parse(jsonValue);
    std::string path = loaded_ && !filePath_.empty() ? filePath_ : defaultSettingsPath();
    if (path.empty())
        throw SettingsError("no place for the settings file: set BEATSLING_SETTINGS, XDG_CONFIG_HOME or HOME");
    nlohmann::json j = nlohmann::json::object();
    std::optional<std::string> read;
    try {
        read = files::readWhole(path, kMaxFileBytes);
    } catch (const FileError& e) {
        throw SettingsError(std::string("settings file: ") + e.what());
    }
    if (read) {
        j = nlohmann::json::parse(*read, nullptr, false);
        // Refusing is what keeps a file with a typo from being replaced by one holding a single
        // key.
        if (j.is_discarded() || !j.is_object())
            throw SettingsError("settings file " + path + " is malformed; not changed, fix it first");
    }
    const std::string k(key);
    // A key already written flat must be changed where it stands: adding a nested copy would give
    // the key twice, which keyLines() refuses at the next load.
    if (j.contains(k)) {
        j[k] = value;
    } else {
        // Nested along the key's dots.
        nlohmann::json* at = &j;
        size_t start = 0;
        // For "audio.musicVolume" the loop enters "audio", and the rest, "musicVolume", is written
        // after it. Missing levels come back as null and become objects; a level holding a plain
        // value is an error, as replacing it would lose that value.
        for (size_t dot = k.find('.'); dot != std::string::npos; start = dot + 1, dot = k.find('.', start)) {
            nlohmann::json& next = (*at)[k.substr(start, dot - start)];
            if (next.is_null()) next = nlohmann::json::object();
            if (!next.is_object())
                throw SettingsError("settings file " + path + ": " + k.substr(0, dot) + " is not an object");
            at = &next;
        }
        (*at)[k.substr(start)] = value;
    }
    std::error_code ec;
    // The error code is ignored here; a folder that could not be made shows up when the file is
    // written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    try {
        files::writeWhole(path, j.dump(2) + "\n");
    } catch (const FileError& e) {
        throw SettingsError(std::string("settings file: ") + e.what());
    }
    filePath_ = path;
    Value v;
    v.text = jsonValue;
    // The true line is not known, but it must be above 0, since checked() and fail() take 0 to
    // mean a value from outside the file.
    v.line = 1;
    fileValues_[k] = v;
}

// A file that was asked for, by argument or by BEATSLING_SETTINGS, must exist; the default one may
// be missing. Overrides are left as they are. loaded_ turns true only on success, so after an
// error get() loads again.
void Settings::load(const std::string& file) {
    loaded_ = false;
    fileValues_.clear();
    const bool fromEnv = file.empty() && std::getenv(kFileEnv) && *std::getenv(kFileEnv);
    filePath_ = file.empty() ? defaultSettingsPath() : file;
    if (filePath_.empty()) {
        loaded_ = true;
        return;
    }
    std::optional<std::string> read;
    try {
        read = files::readWhole(filePath_, kMaxFileBytes);
    } catch (const FileError& e) {
        throw SettingsError(std::string("settings file: ") + e.what());
    }
    if (!read) {
        if (!file.empty() || fromEnv)
            throw SettingsError("settings file " + filePath_ + (fromEnv ? std::string(" (") + kFileEnv + ")" : "") +
                                ": no such file");
        loaded_ = true;
        return;  // the default file is optional
    }
    loadText(*read, filePath_);
}

void Settings::loadText(const std::string& text, const std::string& name) {
    loaded_ = false;
    fileValues_.clear();
    filePath_ = name;
    // The JSON reader takes a NUL for the end of the text, and would pass over whatever follows.
    if (size_t nul = text.find('\0'); nul != std::string::npos)
        throw SettingsError("settings file " + filePath_ + ": line " + std::to_string(lineAt(text, nul)) +
                            ": a NUL byte (this is not a text file)");
    if (auto line = tooDeepAt(text))
        throw SettingsError("settings file " + filePath_ + ": line " + std::to_string(*line) + ": nested deeper than " +
                            std::to_string(kMaxNesting) + " levels");
    ErrorSax sax(text);
    // The first pass exists for its error message, with line and key; the second builds the values
    // from text already known to parse.
    if (!nlohmann::json::sax_parse(text, &sax) || !sax.error.empty()) {
        throw SettingsError("settings file " + filePath_ + ": " + (sax.error.empty() ? "malformed" : sax.error));
    }
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) throw SettingsError("settings file " + filePath_ + ": line 1: the top level must be an object");
    std::map<std::string, std::string> flat;
    std::map<std::string, bool> isString;
    flatten(j, "", flat, isString);
    // Runs before any value is stored, so a file with a duplicate key throws while fileValues_ is
    // still empty.
    const std::map<std::string, int> lines = keyLines(text, filePath_);
    for (auto& [k, v] : flat) {
        Value val;
        val.text = v;
        val.isString = isString[k];
        auto l = lines.find(k);
        val.line = l == lines.end() ? 1 : l->second;
        fileValues_[k] = val;
    }
    loaded_ = true;
}

// Unknown names only draw a warning, but the first value that does not fit throws and ends the
// check. Overrides are not looked at here; they are tested when read.
void Settings::check() const {
    for (const auto& [key, value] : fileValues_) {
        const SettingDefinition* def = findSetting(key);
        if (!def) {
            log::warning("settings file " + filePath_ + ": line " + std::to_string(value.line) + ": unknown key \"" +
                         key + "\" (the nearest known key is \"" + nearestKey(key, false) + "\")");
            continue;
        }
        if (auto want = settingProblem(*def, value.text, value.isString, true)) fail(key, value, *want);
    }
    std::vector<std::string> names;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        size_t eq = entry.find('=');
        if (eq == std::string_view::npos || entry.substr(0, 10) != "BEATSLING_") continue;
        names.emplace_back(entry.substr(0, eq));
    }
    // Sorted so that the warnings, and which bad value is reported first, do not depend on the
    // order of the environment.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (std::find(std::begin(kOtherEnv), std::end(kOtherEnv), name) != std::end(kOtherEnv)) continue;
        const SettingDefinition* def = nullptr;
        for (const SettingDefinition& d : settingDefinitions())
            if (envName(d.key) == name) def = &d;
        if (!def) {
            std::string near = nearestKey(name, true);
            log::warning("environment variable " + name + " is no known setting (the nearest known one is " +
                         envName(near) + ", \"" + near + "\")");
            continue;
        }
        Value v{std::getenv(name.c_str()), true, 0};
        if (auto want = settingProblem(*def, v.text, true, false)) fail(def->key, v, *want);
    }
}

std::optional<Settings::Value> Settings::lookup(std::string_view key) const {
    if (auto o = overrides_.find(key); o != overrides_.end()) return Value{o->second, true, 0};
    // A variable that is set but empty still counts as given. For a number it then fails the check
    // rather than letting the file's value through.
    if (const char* e = std::getenv(envName(key).c_str())) return Value{e, true, 0};
    if (auto f = fileValues_.find(key); f != fileValues_.end()) return f->second;
    return std::nullopt;
}

std::optional<Settings::Value> Settings::checked(std::string_view key, SettingType type) const {
    auto v = lookup(key);
    if (!v) return v;
    // An undeclared key (tests, a subsystem's own names) still gets the checks of its type.
    SettingDefinition def{.key = key, .type = type};
    if (const SettingDefinition* known = findSetting(key)) {
        def = *known;
        // The getter's type replaces the declared one, while range, choices and further test stay.
        // getNumber on an Int key thus tests for a number within that key's range.
        def.type = type;
    }
    if (auto want = settingProblem(def, v->text, v->isString, v->line > 0)) fail(key, *v, *want);
    return v;
}

// Ends in a throw on every path. A line above 0 names the file and line, otherwise the message
// names the environment variable, also for an override. The text of a secret is left out in both
// cases.
void Settings::fail(std::string_view key, const Value& v, std::string_view want) const {
    const SettingDefinition* def = findSetting(key);
    const bool secret = def && def->secret;
    std::ostringstream m;
    if (v.line > 0) {
        m << "settings file " << filePath_ << ": line " << v.line << ", key \"" << key << "\": expected " << want;
        if (secret) m << " (value not shown)";
        else m << ", found " << (v.isString ? quotedExcerpt(v.text) : v.text.substr(0, 40));
    } else {
        m << "setting \"" << key << "\" (" << envName(key) << "): expected " << want;
        if (secret) m << " (value not shown)";
        else m << ", found " << quotedExcerpt(v.text);
    }
    throw SettingsError(m.str());
}

// Throws logic_error, not SettingsError, because the mistake is in the program and not in what the
// user wrote. A String key may have an empty default, but a key such as random.seed, an Int
// without one, must be read with the getter that takes a fallback.
const SettingDefinition& Settings::declared(std::string_view key) const {
    const SettingDefinition* def = findSetting(key);
    if (!def) throw std::logic_error("setting \"" + std::string(key) + "\" is not declared in SettingDefinitions.cpp");
    if (def->defaultValue.empty() && def->type != SettingType::String)
        throw std::logic_error("setting \"" + std::string(key) + "\" has no declared default");
    return *def;
}

std::string Settings::getString(std::string_view key) const {
    return getString(key, declared(key).defaultValue);
}
double Settings::getNumber(std::string_view key) const {
    // The default is a string_view, which need not end in a NUL as strtod requires, hence the
    // copy.
    return getNumber(key, std::strtod(std::string(declared(key).defaultValue).c_str(), nullptr));
}
int64_t Settings::getInt(std::string_view key) const {
    return getInt(key, std::strtoll(std::string(declared(key).defaultValue).c_str(), nullptr, 10));
}
bool Settings::getBool(std::string_view key) const { return getBool(key, declared(key).defaultValue == "true"); }

// Only a value given in one of the layers is tested; the fallback is returned as it is. The same
// holds for the three getters below.
std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto v = checked(key, SettingType::String);
    return v ? v->text : std::string(fallback);
}

double Settings::getNumber(std::string_view key, double fallback) const {
    auto v = checked(key, SettingType::Number);
    // No error check is needed, as checked() has already parsed this same text in full.
    return v ? std::strtod(v->text.c_str(), nullptr) : fallback;
}

int64_t Settings::getInt(std::string_view key, int64_t fallback) const {
    auto v = checked(key, SettingType::Int);
    return v ? std::strtoll(v->text.c_str(), nullptr, 10) : fallback;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    auto v = checked(key, SettingType::Bool);
    if (!v) return fallback;
    return v->text == "true";
}

// Stores the text untested; a value that does not fit throws at the first getter that reads it.
void Settings::set(std::string_view key, std::string value) { overrides_[std::string(key)] = std::move(value); }
void Settings::unset(std::string_view key) {
    if (auto o = overrides_.find(key); o != overrides_.end()) overrides_.erase(o);
}
// True only if one of the layers gives the key. A declared default does not count, and the value
// is not tested.
bool Settings::has(std::string_view key) const { return lookup(key).has_value(); }
void Settings::clearOverrides() { overrides_.clear(); }
std::optional<std::string> Settings::overrideOf(std::string_view key) const {
    auto o = overrides_.find(key);
    if (o == overrides_.end()) return std::nullopt;
    return o->second;
}

}  // namespace engine
