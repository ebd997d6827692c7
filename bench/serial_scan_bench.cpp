// SPDX-License-Identifier: MIT
// How long the ports dialog's look for serial devices takes: on this machine,
// and on a made-up crowded one (32 placeholder ttyS, two real UARTs, eight USB
// modems and eight USB adapters with their stable names).
#include "platform/linux/serial_device_scan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

void touch(const QString& path, const QByteArray& content = {})
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

void BM_ScanThisMachine(benchmark::State& state)
{
    const telvox::SerialDeviceScan scan;
    for (auto _ : state)
        benchmark::DoNotOptimize(scan.devices());
}

void BM_ScanCrowdedMachine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString dev = dir.path() + "/dev";
    const QString sys = dir.path() + "/sys";
    QDir().mkpath(dev + "/serial/by-id");
    for (int i = 0; i < 32; ++i) {
        const QString name = QStringLiteral("ttyS%1").arg(i);
        touch(dev + "/" + name);
        QDir().mkpath(sys + "/class/tty/" + name);
        touch(sys + "/class/tty/" + name + "/type", i < 2 ? "4\n" : "0\n");
    }
    for (int i = 0; i < 8; ++i) {
        for (const char* kind : {"ACM", "USB"}) {
            const QString name = QStringLiteral("tty%1%2").arg(QLatin1String(kind)).arg(i);
            touch(dev + "/" + name);
            const QString link = QStringLiteral("%1/serial/by-id/usb-Acme_%2_Modem_%3-if00").arg(dev).arg(kind).arg(i);
            ::symlink(QFile::encodeName("../../" + name).constData(), QFile::encodeName(link).constData());
        }
    }
    const telvox::SerialDeviceScan scan(sys, dev);
    for (auto _ : state)
        benchmark::DoNotOptimize(scan.devices());
}

} // namespace

BENCHMARK(BM_ScanThisMachine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanCrowdedMachine)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
