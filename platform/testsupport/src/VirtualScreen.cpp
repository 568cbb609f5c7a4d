#include "TestSupport/VirtualScreen.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace TestSupport
{

VirtualScreen::VirtualScreen(unsigned width, unsigned height)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    ChildStart start;
    // -noreset: a server that resets as its last client leaves would turn the next window away meanwhile.
    start.Arguments = {
        "Xvfb",      "-displayfd", std::to_string(pipeEnds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    start.KeptDescriptor = pipeEnds[1];
    m_Server = StartChild(start);
    close(pipeEnds[1]);
    // The server writes its display number once it takes clients.
    std::string number;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    char digit = 0;
    while (m_Server > 0 && poll(&ready, 1, 10000) > 0 && read(pipeEnds[0], &digit, 1) == 1 && digit != '\n')
        number += digit;
    close(pipeEnds[0]);
    if (!number.empty())
        m_Display = ":" + number;
}

VirtualScreen::~VirtualScreen()
{
    if (m_Server > 0)
        EndChild(m_Server, 5000);
}

} // namespace TestSupport
