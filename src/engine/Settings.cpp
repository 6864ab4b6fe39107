#include "engine/Settings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

std::string defaultSettingsPath() {
    if (const char* p = std::getenv("BEATSLING_SETTINGS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/beatsling/settings.json";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/beatsling/settings.json";
    return "";
}

int lineAt(const std::string& text, size_t byte) {
    int line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// Finds where a malformed file goes wrong: the line, and the key being read there.
struct ErrorSax : nlohmann::json_sax<nlohmann::json> {
    const std::string& text;
    std::vector<std::string> path;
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
            lastKey = path.back();
            path.pop_back();
        } else {
            lastKey.clear();
        }
        if (!isObject.empty()) isObject.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        pendingKey.clear();
        return true;
    }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        std::ostringstream m;
        m << "line " << lineAt(text, position > 0 ? position - 1 : 0);
        auto p = path;
        const std::string& k = pendingKey.empty() ? lastKey : pendingKey;
        if (!k.empty()) p.push_back(k);
        if (!p.empty()) {
            std::string dotted;
            for (const auto& s : p) dotted += (dotted.empty() ? "" : ".") + s;
            m << ", key \"" << dotted << "\"";
        }
        m << ": " << ex.what();
        error = m.str();
        return false;
    }
};

// The line each key stands on, by its dotted name, in a text that already parsed. Keys inside
// arrays are not settings and are skipped.
std::map<std::string, int> keyLines(const std::string& text) {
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
            size_t after = text.find_first_not_of(" \t\r\n", j + 1);
            bool isKey = after != std::string::npos && text[after] == ':';
            if (isKey && !stack.empty() && stack.back()) {
                std::string name = nlohmann::json::parse(text.substr(i, j - i + 1)).get<std::string>();
                std::string dotted = stack.back()->empty() ? name : *stack.back() + "." + name;
                lines.emplace(dotted, line);
                key = dotted;
            } else {
                key.reset();
            }
            i = j;
        } else if (c == '{') {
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

Settings& Settings::get() {
    static Settings s;
    if (!s.loaded_) s.load();
    return s;
}

std::string Settings::envName(std::string_view key) {
    std::string out = "BEATSLING_";
    for (char c : key) out += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void Settings::load(const std::string& file) {
    loaded_ = false;
    fileValues_.clear();
    filePath_ = file.empty() ? defaultSettingsPath() : file;
    if (filePath_.empty()) {
        loaded_ = true;
        return;
    }
    std::ifstream in(filePath_, std::ios::binary);
    if (!in) {
        if (!file.empty()) throw SettingsError("settings file " + filePath_ + ": cannot be read");
        loaded_ = true;
        return;  // the default file is optional
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    ErrorSax sax(text);
    if (!nlohmann::json::sax_parse(text, &sax) || !sax.error.empty()) {
        throw SettingsError("settings file " + filePath_ + ": " + (sax.error.empty() ? "malformed" : sax.error));
    }
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) throw SettingsError("settings file " + filePath_ + ": line 1: the top level must be an object");
    std::map<std::string, std::string> flat;
    std::map<std::string, bool> isString;
    flatten(j, "", flat, isString);
    const std::map<std::string, int> lines = keyLines(text);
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

std::optional<Settings::Value> Settings::lookup(std::string_view key) const {
    if (auto o = overrides_.find(key); o != overrides_.end()) return Value{o->second, true, 0};
    if (const char* e = std::getenv(envName(key).c_str())) return Value{e, true, 0};
    if (auto f = fileValues_.find(key); f != fileValues_.end()) return f->second;
    return std::nullopt;
}

void Settings::fail(std::string_view key, const Value& v, std::string_view want) const {
    std::ostringstream m;
    if (v.line > 0) {
        m << "settings file " << filePath_ << ": line " << v.line << ", key \"" << key << "\": expected " << want
          << ", found " << v.text;
    } else {
        m << "setting \"" << key << "\" (" << envName(key) << "): expected " << want << ", found \"" << v.text << "\"";
    }
    throw SettingsError(m.str());
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto v = lookup(key);
    if (!v) return std::string(fallback);
    if (v->line > 0 && !v->isString) fail(key, *v, "a string");
    return v->text;
}

double Settings::getNumber(std::string_view key, double fallback) const {
    auto v = lookup(key);
    if (!v) return fallback;
    if (v->line > 0 && v->isString) fail(key, *v, "a number");
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(v->text.c_str(), &end);
    // Out of range or not finite ("inf", "nan" from the environment) is never a usable value.
    if (v->text.empty() || end == nullptr || *end != '\0' || errno == ERANGE || !std::isfinite(d))
        fail(key, *v, "a finite number");
    return d;
}

int64_t Settings::getInt(std::string_view key, int64_t fallback) const {
    auto v = lookup(key);
    if (!v) return fallback;
    if (v->line > 0 && v->isString) fail(key, *v, "an integer");
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(v->text.c_str(), &end, 10);
    // strtoll clamps what does not fit; a clamped value would pass for the one written.
    if (v->text.empty() || end == nullptr || *end != '\0' || errno == ERANGE)
        fail(key, *v, "an integer of at most 19 digits");
    return n;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    auto v = lookup(key);
    if (!v) return fallback;
    if (v->text == "true" || v->text == "1" || v->text == "on") return true;
    if (v->text == "false" || v->text == "0" || v->text == "off") return false;
    fail(key, *v, "true or false");
}

void Settings::set(std::string_view key, std::string value) { overrides_[std::string(key)] = std::move(value); }
void Settings::unset(std::string_view key) {
    if (auto o = overrides_.find(key); o != overrides_.end()) overrides_.erase(o);
}
bool Settings::has(std::string_view key) const { return lookup(key).has_value(); }
void Settings::clearOverrides() { overrides_.clear(); }

}  // namespace engine
