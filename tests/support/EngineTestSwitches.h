#pragma once
// The switches that tests of whole engine processes set through the environment, installed into
// the engine's seams by test builds of the player program and of the engine library only: the
// shipped programs read none of them.
//
//   VLM_TEST_RELAY_LOOPBACK=127.A.B.N  (N from 1 to 254) a relay listener binds that address alone
//                                      and the machine announces it, so that a LAN scan probes
//                                      only its /24 of the loopback; any other value is ignored
//   VLM_TEST_VOICE_DUMP=<prefix>       the voice blocks sent over the relay are appended to
//                                      "<prefix>.sent", those given to a voice stream's input to
//                                      "<prefix>.received"
//   VLM_TEST_CAPTURE_FILE=<file>       the sound capture reads that file (signed 16-bit
//                                      little-endian mono samples) instead of a microphone
//   VLM_TEST_TRUST_FOLDER=<folder>     the folder of "trustNN.pem", the trust list's certificates
//                                      that are not built in
//
// The test build of the engine library exports VelmoTest_InstallSwitches, which the test host
// program calls before the client starts.

namespace VelmoTest {

void InstallEngineTestSwitches( );

} // namespace VelmoTest

extern "C" void VelmoTest_InstallSwitches( );
