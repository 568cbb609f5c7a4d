#include "TestLogCapture.h"

TestLogCapture::TestLogCapture() : m_Previous(System::SetLogSink(this)) {}

TestLogCapture::~TestLogCapture()
{
    System::SetLogSink(m_Previous);
}
