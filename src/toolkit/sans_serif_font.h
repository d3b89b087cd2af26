// The dialog face: the plain sans-serif face of the Helvetica class that stands for the old
// system's "Helv" wherever a window asks for it by name. It is Liberation Sans (Debian package
// fonts-liberation2), whose letters have the widths the dialog tables were laid out for; the
// dialogs show it at the size of "Helv" 8 point on the display the tables were drawn for, and
// their dialog units come from it.
#pragma once

#include <QFont>
#include <QString>

namespace korvane {

inline constexpr char kSansSerifFamily[] = "Liberation Sans";
// "Helv" 8 point at 96 dots per inch, rounded as the old system rounded it: 11 pixels.
inline constexpr int kDialogFontPixels = 11;

// Makes the face known to the application (a QGuiApplication must exist): fontconfig's, or,
// when fontconfig does not offer it, the face loaded from the files the package installs.
// Returns the family the dialogs show. When that is not the face (it is nowhere on the system),
// a line on stderr says so: the dialogs then take fontconfig's stand-in, whose texts may not fit
// their places.
QString InstallSansSerifFace();

// The face with an em `pixels` high.
QFont SansSerifFont(int pixels);
// The face at the largest size whose character cell (ascent and descent) is at most
// `cellPixels` high: a font asked for by its height, as the old system's positive heights were.
QFont SansSerifFontOfHeight(int cellPixels);
// The font of every dialog.
QFont DialogFont();

}  // namespace korvane
