#include "core/utility/NativeMessageRouter.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/json/JsonCodec.h"
#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"

namespace core {

namespace {

std::atomic<std::int32_t> g_lastId{0};  // wraps rather than overflows

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A member whose text form is a decimal 32-bit integer: an integer, a whole double, or a text of
// digits with an optional sign and surrounding white space.
std::int32_t DecimalInt32(const JsonValue& value, std::string_view member) {
  auto fail = [&](std::string_view why) -> std::int32_t {
    throw NativeMessageError("native message member \"" + std::string(member) + "\" " +
                             std::string(why));
  };
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  switch (value.kind()) {
    case JsonKind::Int: {
      std::int64_t n = value.AsInt();
      if (n < kMin || n > kMax) return fail("is outside the 32-bit range");
      return static_cast<std::int32_t>(n);
    }
    case JsonKind::Double: {
      double d = value.AsDouble();
      if (d != std::trunc(d)) return fail("is not a whole number");
      if (d < kMin || d > kMax) return fail("is outside the 32-bit range");
      return static_cast<std::int32_t>(d);
    }
    case JsonKind::String: {
      std::string_view s = value.AsString();
      while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
      while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
      const bool plus = !s.empty() && s.front() == '+';
      if (plus) s.remove_prefix(1);
      if (s.empty() || s.front() == '+' || (plus && s.front() == '-'))
        return fail("is not a decimal integer");
      std::int32_t n = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), n);
      if (r.ec == std::errc::result_out_of_range) return fail("is outside the 32-bit range");
      if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return fail("is not a decimal integer");
      return n;
    }
    default: return fail("is not a decimal integer");
  }
}

}  // namespace

PendingNativeRequest::PendingNativeRequest(ResultCallback callback)
    : id_(g_lastId.fetch_add(1) + 1), callback_(std::move(callback)) {}

NativeMessageRouter& NativeMessageRouter::Instance() {
  static NativeMessageRouter router;
  return router;
}

void NativeMessageRouter::Add(PendingNativeRequest request) {
  std::int32_t id = request.Id();
  pending_.insert_or_assign(id, std::move(request));
}

void NativeMessageRouter::Route(std::string_view text) {
  engine::Debug::LogError(settings::kNativeArrivalLine);
  JsonValue doc = JsonCodec::Deserialize(text);
  if (!doc.IsMap()) throw NativeMessageError("native message is not a JSON object");
  JsonMap& message = doc.AsMap();
  const std::int32_t id = DecimalInt32(message.At(settings::kNativeIdKey), settings::kNativeIdKey);
  auto entry = pending_.find(id);
  if (entry == pending_.end()) {
    engine::Debug::LogError(std::string(settings::kNativeUnknownIdPrefix) + std::to_string(id));
    return;
  }

  std::optional<std::string> error = std::string();  // nullopt: the member holds null
  if (const JsonValue* e = message.Find(settings::kNativeErrorKey)) {
    if (e->IsString())
      error = e->AsString();
    else if (e->IsNull())
      error.reset();
    else
      throw NativeMessageError("native message member \"" + std::string(settings::kNativeErrorKey) +
                               "\" is not a text");
  }

  if (error && error->empty()) {
    const JsonValue* code = message.Find(settings::kNativeCodeKey);
    const std::int32_t resultCode = code ? DecimalInt32(*code, settings::kNativeCodeKey) : 0;
    message.Erase(settings::kNativeIdKey);
    message.Set(std::string(settings::kNativeCodeKey), resultCode);
    std::string result = JsonCodec::ToJson(message);
    // Out of the registry before its callback runs: answered once even if the callback throws,
    // and the callback may register or route freely.
    PendingNativeRequest request = std::move(entry->second);
    pending_.erase(entry);
    request.Callback(result);
    return;
  }
  engine::Debug::LogError(
      error ? *error : std::string(settings::kNativeNullErrorPrefix) + std::to_string(id));
  pending_.erase(entry);
}

}  // namespace core
