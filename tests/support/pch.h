#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtTest>
#include <QCoroTask>
#include <gtest/gtest.h>
