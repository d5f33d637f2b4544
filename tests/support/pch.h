#pragma once
// Precompiled for every test executable: the library's common Qt headers,
// Qt Test and GoogleTest.
#include "core/pch.h"
#include <QAbstractButton>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include "support/qt_printers.h"
