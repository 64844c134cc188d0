// Reads one request, head and body, from the bytes a connection receives: keeps the few header
// fields the service reads, and counts a body over the cap without keeping it.
#pragma once

#include "HttpMessage.h"

#include <boost/beast/http/basic_parser.hpp>

class HttpRequestParser : public boost::beast::http::basic_parser<true> {
 public:
  // Bodies above vCap are dropped as they come; past vDrainBound the parse stops with
  // error::body_limit.
  HttpRequestParser(std::size_t vCap, std::size_t vDrainBound);

  HttpRequest& request() { return mRequest; }
  // The client asked to hear "100 Continue" before it sends the body.
  bool expectsContinue() const { return mExpectContinue; }

 private:
  using error_code = boost::beast::error_code;
  using string_view = boost::beast::string_view;
  using field = boost::beast::http::field;
  using verb = boost::beast::http::verb;

  void on_request_impl(verb vMethod, string_view vMethodText, string_view vTarget, int vVersion,
                       error_code& vError) override;
  void on_response_impl(int, string_view, int, error_code& vError) override;
  void on_field_impl(field vName, string_view vNameText, string_view vValue,
                     error_code& vError) override;
  void on_header_impl(error_code& vError) override;
  void on_body_init_impl(const boost::optional<std::uint64_t>& vLength,
                         error_code& vError) override;
  std::size_t on_body_impl(string_view vBody, error_code& vError) override;
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view vBody, error_code& vError) override;
  void on_finish_impl(error_code&) override {}

  std::size_t mCap;
  std::size_t mDrainBound;
  std::size_t mReceived = 0;
  bool mExpectContinue = false;
  HttpRequest mRequest;
};
