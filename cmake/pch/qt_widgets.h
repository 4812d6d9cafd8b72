// Precompiled for the window code and its tests: the standard headers and
// the Qt headers most of those files include.
#pragma once

#include "std.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <QWidget>
