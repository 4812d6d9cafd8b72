// The Qt application object that painting text needs.
#pragma once

#include <string>

namespace kroki::cadhost::render {

// Makes sure a QGuiApplication exists. Qt 6 reaches fonts only through the
// platform integration that QGuiApplication loads, so rendering text from
// a program without one (the CLI, the tests) needs it. When there is no
// application object yet, one is made on the calling thread and kept until
// the process ends; with QT_QPA_PLATFORM unset it uses the "offscreen"
// platform, so that no display is needed, and Qt's own warnings are
// dropped (a program without a window of its own reports failures by the
// exceptions of its calls; only a fatal message of Qt is passed on). A
// program with its own QGuiApplication (the Qt window) keeps it and its
// message handling. Throws host::HostError when
// the program made a plain QCoreApplication, which cannot paint text.
void EnsureGuiApplication();

// Sets the C library's numeric locale back to "C" after a Qt application
// object has set it from the environment (a decimal comma under tr_TR).
// EnsureGuiApplication calls it; a program that makes its own application
// object calls it right after.
void KeepCNumbers();

// The family name of the drawing font (DejaVu Sans, the font text is
// measured with), loaded from host::DefaultFontPath() on first use. Calls
// EnsureGuiApplication. Throws host::FileError naming the font file when it
// cannot be loaded.
std::string DrawingFontFamily();

// The family name of the drawing font as PDFs embed it: a copy of it
// without its control value program, named "Kroki DejaVu Sans" (see
// FontWithoutControlValueProgram), or the drawing font itself when the
// copy cannot be made. Loaded on first use, which must be on the thread
// of the application object; calls DrawingFontFamily.
std::string PdfFontFamily();

}  // namespace kroki::cadhost::render
