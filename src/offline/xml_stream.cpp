/*
 * Wraps an expat parser so that each start tag, end tag and run of text reaches the Handler with
 * prefix-free names, while the stream's own state records why the parse ended. Pieces come in
 * through feed(), which hands expat the caller's bytes, or through buffer() then feed_buffer(),
 * which parse in place; both pass expat's status to parsed(). The callbacks reset the count of
 * bytes seen since the last event, track the nesting depth and refuse any document type
 * declaration, and a handler may call stop() mid-event. Once the state leaves reading, every later
 * call returns false or nullptr.
 */
#include "offline/xml_stream.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace yanzhou {

// The local name starts after the last colon, so "a:b:c" gives "c" and a name without a colon
// comes back whole.
std::string_view xml_local_name(const char* name) {
  const char* local = name;
  const char* at = name;
  for (; *at; ++at)
    if (*at == ':') local = at + 1;
  return {local, static_cast<std::size_t>(at - local)};
}

std::string_view xml_attribute(const char** attributes, std::string_view name) {
  // Attributes come as name and value pairs ending at a null name; a null array counts as empty,
  // and the first match wins.
  for (const char** at = attributes; at && at[0]; at += 2)
    if (xml_local_name(at[0]) == name) return at[1];
  return {};
}

XmlStream::XmlStream(Handler& handler, const char* encoding)
    : parser_(XML_ParserCreate(encoding)), handler_(handler) {
  if (!parser_) {
    state_ = State::malformed;
    return;
  }
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, on_start, on_end);
  XML_SetCharacterDataHandler(parser_, on_text);
  XML_SetStartDoctypeDeclHandler(parser_, on_doctype);
}

XmlStream::~XmlStream() {
  if (parser_) XML_ParserFree(parser_);
}

bool XmlStream::feed(std::string_view piece, bool last) {
  while (state_ == State::reading) {
    // Expat takes an int length, so a piece longer than INT_MAX / 2 is parsed in several calls,
    // and only the call that reaches the piece's end is marked final.
    const std::size_t length = std::min<std::size_t>(piece.size(), INT_MAX / 2);
    // Counted before parsing: any event during this call resets it to 0, so only the bytes after
    // the last event stay counted.
    since_event_ += length;
    const bool final_piece = last && length == piece.size();
    parsed(XML_Parse(parser_, piece.data(), static_cast<int>(length), final_piece), final_piece);
    piece.remove_prefix(length);
    if (final_piece || piece.empty()) break;
  }
  return state_ == State::reading;
}

char* XmlStream::buffer(std::size_t size) {
  if (state_ != State::reading) return nullptr;
  void* memory = size <= INT_MAX / 2 ? XML_GetBuffer(parser_, static_cast<int>(size)) : nullptr;
  if (!memory) state_ = State::malformed;
  return static_cast<char*>(memory);
}

bool XmlStream::feed_buffer(std::size_t length, bool last) {
  if (state_ != State::reading) return false;
  since_event_ += length;
  parsed(XML_ParseBuffer(parser_, static_cast<int>(length), last), last);
  return state_ == State::reading;
}

void XmlStream::parsed(int status, bool last) {
  if (state_ != State::reading) return;  // a handler or a cap ended it
  // A parse error outranks the stall cap, and done is set only for a final piece parsed cleanly
  // within the cap.
  if (status != XML_STATUS_OK)
    state_ = State::malformed;
  else if (since_event_ > kMaxBytesWithoutEvent)
    state_ = State::stalled;
  else if (last)
    state_ = State::done;
}

void XmlStream::stop() {
  if (state_ == State::reading) state_ = State::stopped;
  // The parser is stopped even when the state has already left reading.
  XML_StopParser(parser_, XML_FALSE);
}

void XmlStream::on_start(void* self, const char* name, const char** attributes) {
  auto& stream = *static_cast<XmlStream*>(self);
  stream.since_event_ = 0;
  // The depth is counted before the check, so the element opening at depth 257 stops the parse and
  // never reaches the handler.
  if (++stream.depth_ > kMaxDepth) {
    if (stream.state_ == State::reading) stream.state_ = State::too_deep;
    XML_StopParser(stream.parser_, XML_FALSE);
    return;
  }
  stream.handler_.start(xml_local_name(name), attributes);
}

void XmlStream::on_end(void* self, const char* name) {
  auto& stream = *static_cast<XmlStream*>(self);
  stream.since_event_ = 0;
  --stream.depth_;
  stream.handler_.end(xml_local_name(name));
}

void XmlStream::on_text(void* self, const char* text, int length) {
  auto& stream = *static_cast<XmlStream*>(self);
  stream.since_event_ = 0;
  stream.handler_.text(std::string_view(text, static_cast<std::size_t>(length)));
}

void XmlStream::on_doctype(void* self, const char*, const char*, const char*, int) {
  auto& stream = *static_cast<XmlStream*>(self);
  stream.state_ = State::malformed;
  XML_StopParser(stream.parser_, XML_FALSE);
}

}  // namespace yanzhou
