// The parser's callbacks: the fields kept, and the body kept or counted.
#include "HttpRequestParser.h"

#include <boost/beast/http/error.hpp>

#include <strings.h>

HttpRequestParser::HttpRequestParser(std::size_t vCap, std::size_t vDrainBound)
    : mCap(vCap), mDrainBound(vDrainBound) {
  header_limit(16 * 1024);
  // The body's own bound is checked as it comes (on_body_impl), so that a body over the cap is
  // still read and dropped up to the drain bound.
  body_limit(boost::none);
  eager(true);
}

void HttpRequestParser::on_request_impl(verb, string_view vMethodText, string_view vTarget, int,
                                        error_code&) {
  mRequest.method.assign(vMethodText.data(), vMethodText.size());
  mRequest.target.assign(vTarget.data(), vTarget.size());
}

void HttpRequestParser::on_response_impl(int, string_view, int, error_code& vError) {
  vError = boost::beast::http::error::bad_version;
}

void HttpRequestParser::on_field_impl(field vName, string_view vNameText, string_view vValue,
                                      error_code&) {
  auto named = [&](const char* vWanted, std::size_t vLength) {
    return vNameText.size() == vLength && ::strncasecmp(vNameText.data(), vWanted, vLength) == 0;
  };
  switch (vName) {
    case field::content_type:
      mRequest.contentType.assign(vValue.data(), vValue.size());
      break;
    case field::range:
      mRequest.range.assign(vValue.data(), vValue.size());
      break;
    case field::cookie:
      if (!mRequest.cookie.empty()) mRequest.cookie += "; ";
      mRequest.cookie.append(vValue.data(), vValue.size());
      break;
    case field::if_range:
      mRequest.ifRange.assign(vValue.data(), vValue.size());
      break;
    case field::expect:
      mExpectContinue =
          vValue.size() == 12 && ::strncasecmp(vValue.data(), "100-continue", 12) == 0;
      break;
    case field::unknown:
      // A header repeated is joined as one list, as its meaning is.
      if (named("x-forwarded-for", 15)) {
        if (!mRequest.forwardedFor.empty()) mRequest.forwardedFor += ',';
        mRequest.forwardedFor.append(vValue.data(), vValue.size());
      } else if (named("x-real-ip", 9)) {
        mRequest.realIp.assign(vValue.data(), vValue.size());
      } else if (named("x-request-id", 12)) {
        mRequest.requestId.assign(vValue.data(), vValue.size());
      }
      break;
    default:
      break;
  }
}

void HttpRequestParser::on_header_impl(error_code&) {}

void HttpRequestParser::on_body_init_impl(const boost::optional<std::uint64_t>& vLength,
                                          error_code& vError) {
  if (!vLength) return;
  mRequest.contentLength = *vLength;
  if (*vLength > mCap) mRequest.tooLarge = true;
  // A declared length past the bound is not worth reading: the answer comes at once.
  if (*vLength > mDrainBound)
    vError = boost::beast::http::error::body_limit;
  else if (!mRequest.tooLarge)
    mRequest.body.reserve(static_cast<std::size_t>(*vLength));
}

std::size_t HttpRequestParser::on_body_impl(string_view vBody, error_code& vError) {
  mReceived += vBody.size();
  if (mReceived > mCap && !mRequest.tooLarge) {
    mRequest.tooLarge = true;
    std::string().swap(mRequest.body);
  }
  if (!mRequest.tooLarge) mRequest.body.append(vBody.data(), vBody.size());
  if (mReceived > mDrainBound) vError = boost::beast::http::error::body_limit;
  return vBody.size();
}

std::size_t HttpRequestParser::on_chunk_body_impl(std::uint64_t, string_view vBody,
                                                  error_code& vError) {
  return on_body_impl(vBody, vError);
}
