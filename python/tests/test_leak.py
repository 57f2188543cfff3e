"""No leak: the resident size stays flat over 100,000 calls, errors among them."""

import zebrant


def resident_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS in /proc/self/status")


def calls(count):
    for n in range(count):
        step = n % 5
        if step == 0:
            zebrant.create("datamatrix", f"KRT{n:06d}", show_data=True).png(dpi=100)
        elif step == 1:
            zebrant.create("code128", f"K{n}", text="x").svg()
        elif step == 2:
            bytes(zebrant.create("qr", f"K{n}").modules)
        elif step == 3:
            try:
                zebrant.create("ean13", "1234")
            except zebrant.NumberOfDigitsError:
                pass
        else:
            try:
                zebrant.create("code39", "x", qr_version=1)
            except zebrant.OptionError:
                pass


def test_resident_size_is_flat_over_100000_calls():
    calls(10_000)  # allocator pools and caches settle
    before = resident_kib()
    calls(100_000)
    grown = resident_kib() - before
    # A leak of 16 bytes a call would be 1,600 KiB.
    assert grown < 1024, f"the resident size grew by {grown} KiB over 100,000 calls"
