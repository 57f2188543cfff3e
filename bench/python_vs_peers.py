#!/usr/bin/python3
"""Zebrant from Python against the Python barcode libraries that Debian
packages, in one process, on the same codes at comparable sizes:

  QR Code PNG and SVG     segno, qrcode (38-character address, level M, 6-pixel modules)
  Data Matrix PNG         pylibdmtx (its encoder, and the PNG made from its pixels by Pillow)
  Code 128 SVG            reportlab's barcode drawing written by its SVG renderer (pure Python)
  the binding's cost      the same work in C++: peer_bench's in-memory rows, run in turn with the Python calls
  batch                   10,000 Data Matrix PNGs on two cores (and on one)

Every measurement is repeated and the contestants take turns within each
repetition (paired, interleaved runs), so that the load of the machine falls
on all of them alike; the report gives medians with their range and the
ratio of each pair. Run it on a quiet machine, from the source tree:

    bench/python_vs_peers.py [--repetitions 7] [--build build]
"""

import argparse
import io
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ADDRESS = "https://herbarium.example.org/s/K00417"  # 38 characters
CODE = "KRT000417"


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--seconds", type=float, default=0.25, help="time of one run of one contestant")
    parser.add_argument("--batch-codes", type=int, default=10_000)
    return parser.parse_args()


def per_call(function, seconds):
    """Seconds per call: calls in a loop for about `seconds`."""
    function()
    count, start = 0, time.perf_counter()
    while True:
        for _ in range(10):
            function()
        count += 10
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return elapsed / count


def race(contestants, repetitions, seconds):
    """{name: [seconds per call, one per repetition]}, taking turns in a rotating order."""
    names = list(contestants)
    times = {name: [] for name in names}
    for repetition in range(repetitions):
        order = names[repetition % len(names):] + names[:repetition % len(names)]
        for name in order:
            times[name].append(per_call(contestants[name], seconds))
    return times


def spread(values, unit=1e6):
    return (f"{statistics.median(values) * unit:9.1f} "
            f"({min(values) * unit:.1f}-{max(values) * unit:.1f})")


def report(title, times, ours="zebrant", goal=None):
    print(f"\n{title}")
    print(f"  {'':34} {'us per call, median (range)':>30} {'x slower than zebrant':>24}")
    for name, values in times.items():
        line = f"  {name:34} {spread(values):>30}"
        if name != ours:
            ratios = [theirs / mine for theirs, mine in zip(values, times[ours])]
            line += f" {statistics.median(ratios):10.1f}x ({min(ratios):.1f}-{max(ratios):.1f})"
            if goal:
                line += f"  goal {goal}x {'met' if statistics.median(ratios) >= goal else 'MISSED'}"
        print(line)


def png_bytes(image):
    buffer = io.BytesIO()
    image.save(buffer, format="PNG")
    return buffer.getvalue()


def qr_contestants(kind):
    import qrcode
    import qrcode.image.svg
    import segno
    import zebrant

    def segno_file():
        buffer = io.BytesIO()
        segno.make_qr(ADDRESS, error="m", boost_error=False).save(buffer, kind=kind, scale=6, border=4)
        return buffer.getvalue()

    def qrcode_file():
        code = qrcode.QRCode(error_correction=qrcode.constants.ERROR_CORRECT_M, box_size=6, border=4)
        code.add_data(ADDRESS)
        code.make(fit=True)
        if kind == "png":
            return png_bytes(code.make_image())
        return code.make_image(image_factory=qrcode.image.svg.SvgPathImage).to_string()

    ours = (lambda: zebrant.create("qr", ADDRESS, no_text=True).png()) if kind == "png" else (
        lambda: zebrant.create("qr", ADDRESS, no_text=True).svg())
    return {"zebrant": ours, f"segno {segno.__version__}": segno_file, "qrcode": qrcode_file}


def data_matrix_contestants():
    import PIL.Image
    import zebrant
    from pylibdmtx import pylibdmtx

    def pylibdmtx_png():
        encoded = pylibdmtx.encode(CODE.encode())
        return png_bytes(PIL.Image.frombytes("RGB", (encoded.width, encoded.height), encoded.pixels))

    return {
        "zebrant": lambda: zebrant.create("datamatrix", CODE, no_text=True).png(),
        "pylibdmtx encode + Pillow PNG": pylibdmtx_png,
        "pylibdmtx encode alone (pixels)": lambda: pylibdmtx.encode(CODE.encode()),
    }


def code128_contestants():
    import zebrant
    from reportlab.graphics import renderSVG
    from reportlab.graphics.barcode import createBarcodeDrawing

    points = 72 / 25.4  # per mm: bars of 0.2 mm, 15 mm high, the code printed under them
    return {
        "zebrant": lambda: zebrant.create("code128", "KRT-000417").svg(),
        "reportlab (renderSVG)": lambda: renderSVG.drawToString(createBarcodeDrawing(
            "Code128", value="KRT-000417", barWidth=0.2 * points, barHeight=15 * points, humanReadable=True)),
    }


# peer_bench's in-memory rows and the same work from Python (its samples and options).
BINDING_ROWS = [
    ("SVG/Code128/zebrant", lambda z: z.create("code128", "ABC1234567").svg()),
    ("PNG/Code128/zebrant", lambda z: z.create("code128", "ABC1234567").png()),
    ("SVG/QR-URL/zebrant", lambda z: z.create("qr", "https://example.org/item/K0417", no_text=True).svg()),
    ("PNG/QR-URL/zebrant", lambda z: z.create("qr", "https://example.org/item/K0417", no_text=True).png()),
    ("PNG/DM-URL/zebrant", lambda z: z.create("datamatrix", "https://example.org/item/K0417", no_text=True).png()),
    ("PNG/DM-code/zebrant", lambda z: z.create("datamatrix", "KRT000417ABC", no_text=True).png()),
]


def binding_cost(build, repetitions, seconds):
    import zebrant

    peer_bench = build / "bench" / "peer_bench"
    if not peer_bench.exists():
        print(f"\nThe binding's cost: {peer_bench} is not built (cmake --build {build} --target peer_bench)")
        return
    pattern = "^(" + "|".join(name for name, _ in BINDING_ROWS) + ")$"
    cpp = {name: [] for name, _ in BINDING_ROWS}
    python = {name: [] for name, _ in BINDING_ROWS}
    for repetition in range(repetitions):
        steps = ["cpp", "python"] if repetition % 2 == 0 else ["python", "cpp"]
        for step in steps:
            if step == "cpp":
                with tempfile.NamedTemporaryFile(suffix=".json") as out:
                    subprocess.run([str(peer_bench), f"--benchmark_filter={pattern}", f"--benchmark_out={out.name}",
                                    "--benchmark_out_format=json", f"--benchmark_min_time={seconds}"],
                                   check=True, capture_output=True)
                    runs = json.load(open(out.name))["benchmarks"]
                for run in runs:
                    cpp[run["name"]].append(run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[run["time_unit"]])
            else:
                for name, call in BINDING_ROWS:
                    python[name].append(per_call(lambda: call(zebrant), seconds))
    print("\nThe binding's cost: the same barcode from Python and from C++ (peer_bench, in memory)")
    print(f"  {'':24} {'C++ us, median (range)':>28} {'Python us, median (range)':>28} {'Python / C++':>20}")
    for name, _ in BINDING_ROWS:
        ratios = [p / c for p, c in zip(python[name], cpp[name])]
        verdict = "met" if statistics.median(ratios) <= 1.2 else "MISSED"
        print(f"  {name.rsplit('/', 1)[0]:24} {spread(cpp[name]):>28} {spread(python[name]):>28} "
              f"{statistics.median(ratios):7.2f}x ({min(ratios):.2f}-{max(ratios):.2f})  goal 1.2x {verdict}")


def batch_time(codes, repetitions):
    import zebrant

    folder_base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    lines = [f"KRT{n:06d}" for n in range(1, codes + 1)]
    times = {"jobs=2": [], "jobs=1": []}
    processor = {"jobs=2": [], "jobs=1": []}  # user and system time of the process
    for repetition in range(repetitions):
        for name in (["jobs=2", "jobs=1"] if repetition % 2 == 0 else ["jobs=1", "jobs=2"]):
            folder = tempfile.mkdtemp(prefix="zebrant-batch-", dir=folder_base)
            try:
                start, used = time.perf_counter(), os.times()
                result = zebrant.batch(lines, os.path.join(folder, "{line}"), "datamatrix",
                                       jobs=int(name[-1]), type="png", no_text=True)
                times[name].append(time.perf_counter() - start)
                ended = os.times()
                processor[name].append(ended.user - used.user + ended.system - used.system)
                assert result.saved == codes and not result.failed
            finally:
                shutil.rmtree(folder)
    print(f"\nbatch: {codes:,} Data Matrix PNGs (KRT000001...) written to {folder_base or 'a temporary folder'}")
    for name, values in times.items():
        print(f"  {name:8} {statistics.median(values):6.2f} s median ({min(values):.2f}-{max(values):.2f}), "
              f"{codes / statistics.median(values):8.0f} files per second, processor time "
              f"{statistics.median(processor[name]):.2f} s")
    ratios = [one / two for one, two in zip(times["jobs=1"], times["jobs=2"])]
    print(f"  two cores against one: {statistics.median(ratios):.2f}x ({min(ratios):.2f}-{max(ratios):.2f})")


def main():
    arguments = parse_arguments()
    sys.path.insert(0, str(arguments.build / "python"))
    import zebrant

    print(f"zebrant {zebrant.__version__} from {Path(zebrant.__file__).parent}, Python {sys.version.split()[0]}, "
          f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.2f} at the start")
    repetitions, seconds = arguments.repetitions, arguments.seconds
    report(f"QR Code PNG, {len(ADDRESS)}-character address", race(qr_contestants("png"), repetitions, seconds),
           goal=20)
    report(f"QR Code SVG, {len(ADDRESS)}-character address", race(qr_contestants("svg"), repetitions, seconds),
           goal=20)
    report(f"Data Matrix PNG, {CODE}", race(data_matrix_contestants(), repetitions, seconds), goal=10)
    report("Code 128 SVG, KRT-000417 with its text", race(code128_contestants(), repetitions, seconds))
    binding_cost(arguments.build, repetitions, seconds)
    batch_time(arguments.batch_codes, max(3, repetitions // 2))
    print(f"\nload average {os.getloadavg()[0]:.2f} at the end")


if __name__ == "__main__":
    main()
