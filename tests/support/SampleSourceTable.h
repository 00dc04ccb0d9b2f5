#pragma once

#include <QByteArray>

namespace test {

// A caster's table as it arrives after the reply's status line: header lines, an empty line, two
// networks (one whose name holds a '/'), four streams (one of a network without NET record, one
// that wants the rover's position), a caster, and the end marker; every line ends with CR LF.
//
//   mount point  label                    authentication
//   MPA1         Alpha/DGPS/NETA          B
//   MPA2         Beta/RTK/GPS+GLO/NETA    N (wants the position)
//   MPB1         Gamma/RTK/GPS/NET/B      N
//   MPC1         Delta/RAW/GPS/NETC       N
inline const QByteArray kSampleTable =
    "Server: NTRIP Test Caster/1.0\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "NET;NETA;Operator A;B;N;http://a.example/net;http://a.example/str;reg@a.example;none\r\n"
    "NET;NET/B;Operator B;N;N;http://b.example/net;http://b.example/str;reg@b.example;none\r\n"
    "STR;MPA1;Alpha;RTCM 2.3;1(1),3(10);0;GPS;NETA;DEU;50.10;8.60;0;0;Gen A;none;B;N;2400;first\r\n"
    "STR;MPA2;Beta;RTCM 3.0;1004(1),1012(1);2;GPS+GLO;NETA;DEU;50.20;8.70;1;1;Gen A;none;N;N;4800;second\r\n"
    "STR;MPB1;Gamma;RTCM 3.2;1077(1);2;GPS;NET/B;AUT;48.20;16.40;0;0;Gen B;none;N;N;4800;third\r\n"
    "STR;MPC1;Delta;RAW;;2;GPS;NETC;FRA;45.00;5.00;0;0;Gen C;none;N;N;9600;fourth\r\n"
    "CAS;caster.example;2101;TestCaster;Operator C;0;DEU;50.00;8.00;http://caster.example\r\n"
    "ENDSOURCETABLE\r\n";

} // namespace test
