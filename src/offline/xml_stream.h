#pragma once
// Expat fed piece by piece for the workbook parts: element names and attributes by their local names
// (prefixes dropped), no document type declarations (nothing in a workbook needs one, and entity
// expansion is how a small file becomes a big one), no token that grows for ever without an event, and no
// nesting deeper than any workbook needs (expat keeps a record of every open element: a part of nothing but
// start tags would cost it some fifty times its size).

#include <cstddef>
#include <cstring>
#include <string_view>

struct XML_ParserStruct;

namespace yanzhou {

// A start tag's attribute value by its local name ("r:id" and "id" both answer "id"); empty when absent.
std::string_view xml_attribute(const char** attributes, std::string_view local_name);
// A name without its prefix ("r:id" -> "id").
std::string_view xml_local_name(const char* name);

// Whether `name` is `literal`: a comparison of a known length, which the compiler does in place (a
// worksheet's handler compares names several times for every cell).
template <std::size_t N>
bool xml_name_is(std::string_view name, const char (&literal)[N]) {
  return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

class XmlStream {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view text) = 0;
  };
  enum class State {
    reading,    // more pieces may come
    done,       // the last piece was parsed
    stopped,    // a handler stopped it (the handler knows why)
    malformed,  // not well-formed XML, or a document type declaration
    stalled,    // kMaxBytesWithoutEvent bytes went by without an element or text
    too_deep,   // an element opened inside kMaxDepth others
  };
  static constexpr std::size_t kMaxBytesWithoutEvent = 16u << 20;
  static constexpr std::size_t kMaxDepth = 256;

  // `encoding` overrides what the document declares (nullptr: as declared).
  explicit XmlStream(Handler& handler, const char* encoding = nullptr);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses the next piece; false once the state is no longer `reading`.
  bool feed(std::string_view piece, bool last = false);
  // The parser's own memory for the next piece of `size` bytes: written there and parsed with
  // feed_buffer(), a piece is not copied as feed() copies it. nullptr once the state is no longer
  // `reading`, or when the parser gets no memory (the state is then `malformed`).
  char* buffer(std::size_t size);
  // Parses the first `length` bytes written into buffer(); false once the state is no longer `reading`.
  bool feed_buffer(std::size_t length, bool last = false);
  // Called from a handler: the parse ends after the current event.
  void stop();
  State state() const { return state_; }

 private:
  static void on_start(void* self, const char* name, const char** attributes);
  static void on_end(void* self, const char* name);
  static void on_text(void* self, const char* text, int length);
  static void on_doctype(void* self, const char*, const char*, const char*, int);
  // The state after a piece was parsed with `status`.
  void parsed(int status, bool last);

  XML_ParserStruct* parser_;
  Handler& handler_;
  State state_ = State::reading;
  std::size_t since_event_ = 0;
  std::size_t depth_ = 0;
};

}  // namespace yanzhou
