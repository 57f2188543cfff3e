"""Rendering lets go of Python's lock: threads draw at once, and each gets
exactly what it would get alone."""

import threading
import time
from concurrent.futures import ThreadPoolExecutor

import zebrant


def test_threads_rendering_at_once_get_what_each_gets_alone():
    jobs = [(symbology, f"KRT{n:06d}", kind) for n in range(40)
            for symbology, kind in (("datamatrix", "png"), ("qr", "svg"), ("code128", "pdf"), ("ean13", "zpl"))]
    jobs = [(s, c if s != "ean13" else f"{590123400000 + len(c) * 7 + i}", k) for i, (s, c, k) in enumerate(jobs)]

    def draw(job):
        symbology, code, kind = job
        return zebrant.create(symbology, code).render(kind)

    alone = [draw(job) for job in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(draw, jobs))
    assert together == alone


def without_creation_date(document):
    """EPS records the second it was drawn in; two whole drawings differ only there."""
    return b"\n".join(line for line in document.split(b"\n") if not line.startswith(b"%%CreationDate:"))


def test_one_barcode_shared_by_threads_renders_whole_every_time():
    barcode = zebrant.create("qr", "https://example.org/item/K0417")
    expected = {"png": barcode.png(), "svg": barcode.render("svg"), "eps": without_creation_date(barcode.eps())}
    kinds = list(expected) * 30
    with ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(barcode.render, kinds))
    results = [without_creation_date(result) if kind == "eps" else result for kind, result in zip(kinds, results)]
    assert all(result == expected[kind] for kind, result in zip(kinds, results))


def python_ran_during(call):
    """Whether the main thread ran Python code while `call` ran in another
    thread, between the moments just before and just after it. A call that
    kept Python's lock would leave no main-thread moment in that window."""
    window = {}

    def worker():
        window["start"] = time.perf_counter()
        call()
        window["end"] = time.perf_counter()

    thread = threading.Thread(target=worker)
    moments = []
    thread.start()
    while thread.is_alive():
        moments.append(time.perf_counter())
    thread.join()
    start, end = window["start"], window["end"]
    # The middle half of the window, so that a switch of threads just before
    # the call or just after it does not count.
    quarter = (end - start) / 4
    return sum(start + quarter < moment < end - quarter for moment in moments)


def test_rendering_and_batches_let_go_of_pythons_lock(tmp_path):
    # Calls of a few tenths of a second, so that the main thread surely gets
    # a core during them on a loaded machine.
    big = zebrant.create("qr", "https://example.org/item/K0417" * 20, module_width=0.5)
    assert python_ran_during(lambda: big.png(dpi=1200)) > 0
    codes = [f"KRT{n:06d}" for n in range(1500)]
    assert python_ran_during(
        lambda: zebrant.batch(codes, str(tmp_path / "{line}"), "datamatrix", jobs=1, type="png")) > 0
