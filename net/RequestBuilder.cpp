/*
 * Turns fields, URL, token and method into one HTTP request. A GET carries its fields in the query
 * string; any other method becomes a POST whose body depends on the encoding. The result is empty
 * only when a multipart form holds a field that is not a form section.
 */
#include "net/WebRequest.h"

namespace quorzy {

namespace {

std::string urlEncodedFields(const RequestData& data) {
    std::string text;
    for (const Field& field : data) text += percentEncode(field.name) + "=" + percentEncode(textOf(field.value)) + "&";
    // Drops the "&" left after the last field: "a=1&b=2&" becomes "a=1&b=2".
    if (!text.empty()) text.pop_back();
    return text;
}

} // namespace

std::optional<engine::HttpRequest> buildRequest(const std::optional<RequestData>& data, std::string url,
                                                const std::string& token, RequestMethod method, EncodeMethod encode) {
    engine::HttpRequest request;
    request.url = std::move(url);
    if (method == RequestMethod::GET) {
        if (data) request.url += "?" + urlEncodedFields(*data);
        // Fields that are present but empty leave a bare "?", removed here.
        if (data && data->empty()) request.url.pop_back();
    } else {
        request.method = "POST";
        switch (encode) {
        case EncodeMethod::JSON:
            // Without data the body is the JSON text null, while an empty field list gives {}. The
            // replace handler substitutes invalid UTF-8, where the default one would throw.
            request.body = (data ? toJson(*data) : nlohmann::ordered_json())
                               .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            request.contentType = "application/json";
            break;
        case EncodeMethod::DATAFORM:
            if (data) request.body = urlEncodedFields(*data);
            request.contentType = "application/x-www-form-urlencoded";
            break;
        case EncodeMethod::FORM:
            for (const Field& field : data.value_or(RequestData{})) {
                const auto* section = std::get_if<engine::FormSection>(&field.value);
                if (!section) return std::nullopt;
                request.sections.push_back(*section);
            }
            break;
        }
    }
    if (!token.empty()) request.headers.emplace_back("x-auth-token", token);
    return request;
}

} // namespace quorzy
