// A loopback TCP port for a test to bind later, so that test runs never collide with each other
// or with a real service.
#pragma once

// A port that is free on loopback and reserved for this caller for a few minutes; 0 when none
// could be had.
//
// A port that is only "free a moment ago" can be taken before the test binds it: by the local end
// of any outgoing connection (those come from the ephemeral range) or by another test process
// that picked the same port. So the ports come from below the ephemeral range, and each is
// reserved with a file that every test process using FreePort honours.
int FreePort();
