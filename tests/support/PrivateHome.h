#pragma once

// Makes a new folder the home of this process and of those that it starts, and takes the display away. False
// when it cannot be created.
[[nodiscard]] bool EnterPrivateHome();
