// The web trace build's start: the trace (tests/support/message_trace.cpp) goes to standard
// output, which the page hands to the console line by line, where the test reads it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () { ENV.RAINFIELD_TRACE = '/dev/stdout'; });
// The fresh splashes of each frame too (trail_test.mjs); their lines are no messages.
Module.preRun.push(function () { ENV.RAINFIELD_SPLASHES = '/dev/stdout'; });
