#pragma once

// Keeps this process and every plug-in it hosts from connecting to an X display: a render
// shows no window, and a display that is someone else's, or that goes away, must not
// matter to it. Called first thing, before any plug-in starts its message thread.
void stayAwayFromDisplays();
