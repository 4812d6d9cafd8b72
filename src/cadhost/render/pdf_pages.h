// Pages of finished PDFs put together into one PDF without drawing them
// again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kroki::cadhost::render {

// A PDF made of the pages of other PDFs, in the order they are appended.
// Every object a page uses (its contents, resources, fonts) is copied as it
// stands, a stream byte for byte, under a number of this PDF's own; each
// page keeps its own fonts, so a page shows and extracts exactly as in the
// PDF it came from.
//
// Reads PDFs with a classic cross-reference table (no cross-reference or
// object streams, no incremental updates) whose pages hang directly under
// the root of the page tree and carry their own resources and size: the
// PDFs this program writes through Qt.
class PdfPages {
 public:
  // title: the document title of the whole (as the PDF's information).
  explicit PdfPages(std::string title);

  // Appends every page of pdf. Throws host::FileError naming source when
  // pdf cannot be read as above; nothing of it is appended then.
  void Append(std::string_view pdf, const std::string& source);
  int Pages() const { return static_cast<int>(pages_.size()); }
  // The whole PDF of the pages appended so far.
  std::string Finish() const;

 private:
  std::string title_;
  std::string version_ = "1.4";
  // The objects from 4 on, one after the other as written; 1 is the
  // information, 2 the catalog and 3 the page tree, written by Finish.
  std::string body_;
  std::vector<std::size_t> offsets_;  // of objects 4, 5, ... within body_
  std::vector<int> pages_;            // object numbers of the pages
};

}  // namespace kroki::cadhost::render
