// The compound document (OLE2 structured storage) that holds an Excel
// 97-2003 workbook: one stream named "Workbook" under the root.
#pragma once

#include <string>
#include <string_view>

namespace kroki::reports {

// The bytes of a compound document, version 3 (512-byte sectors), holding
// workbook as its "Workbook" stream.
//
// A stream shorter than 4096 bytes would belong in the mini stream; the
// workbook is padded with zero bytes to 4096 instead, which the readers
// accept (they stop at the workbook's last EOF record). The allocation
// table takes as many sectors as the file needs: the first 109 are listed
// in the header, further ones in chained DIFAT sectors.
std::string CompoundFile(std::string_view workbook);

}  // namespace kroki::reports
