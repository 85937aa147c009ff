/*
 * Undoes a request body's content encoding before the body is parsed. decodedBody() normalises the
 * encoding's name and then returns the body as it is, inflates it, or refuses the encoding with
 * 415. Inflation writes to a buffer that grows on demand up to a fixed bound, so a small body
 * can't expand into unlimited memory.
 */
#include "server/backend/BodyDecoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace quorzy::backend {

namespace {

// " GZip " becomes "gzip"; a blank value becomes empty, which decodedBody() treats as no encoding.
std::string lowerTrimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

ApiError tooLarge(std::size_t maxBytes) {
    return ApiError{413, "The request body is larger than " + std::to_string(maxBytes / 1024) + " KiB", {}, 0};
}

ApiResult<std::string> inflated(const std::string& compressed, std::size_t maxBytes) {
    z_stream stream{};
    // 15 window bits plus 32: the zlib and the gzip header are both recognised.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return ApiError{500, "The body could not be inflated", {}, 0};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    // The one byte beyond the limit tells a body of exactly maxBytes from a larger one. With a
    // limit of 65536 the buffer grows from 16384 to 32768, 65536 and finally 65537.
    std::string out(std::min<std::size_t>(maxBytes + 1, 16 * 1024), '\0');
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        // Set anew in each round, because resize() may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const std::size_t produced = stream.total_out;
    // Input that is cut short ends the loop with an error status instead of Z_STREAM_END, and
    // bytes left after the stream's end count as damage too.
    const bool wholeStream = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    // Tested before completeness: an oversized body leaves the loop with its stream unfinished and
    // would otherwise be reported as damaged.
    if (produced > maxBytes) return tooLarge(maxBytes);
    if (!wholeStream) return ApiError{400, "The compressed request body is damaged", {}, 0};
    out.resize(produced);
    return out;
}

} // namespace

ApiResult<std::string> decodedBody(std::string_view contentEncoding, std::string body, std::size_t maxBytes) {
    const std::string encoding = lowerTrimmed(contentEncoding);
    if (encoding.empty() || encoding == "identity") return body;
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") return inflated(body, maxBytes);
    return ApiError{415, "The request body's encoding is not supported; send it as is, or with gzip", {}, 0};
}

} // namespace quorzy::backend
