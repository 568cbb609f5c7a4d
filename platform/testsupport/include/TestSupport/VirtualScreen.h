// A private X screen of a given size (Xvfb with a 24-bit screen) for one test: the server picks a free
// display number itself, and the screen ends with the object.
#pragma once

#include <string>
#include <sys/types.h>

namespace TestSupport
{

class VirtualScreen
{
public:
    // Starts the server and waits (a few seconds at most) until it takes clients.
    VirtualScreen(unsigned width, unsigned height);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // The display name (":N"); empty when the server did not start.
    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Server = -1;
    std::string m_Display;
};

} // namespace TestSupport
