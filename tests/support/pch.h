#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtTest>
#include <QCoroTask>
#include <gtest/gtest.h>
#include "support/qt_printers.h"
