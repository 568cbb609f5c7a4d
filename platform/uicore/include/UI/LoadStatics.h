// Registers the interface's classes with the class factory: the widgets and the pointer.
#pragma once

namespace UI
{

void LoadStatics();

} // namespace UI
