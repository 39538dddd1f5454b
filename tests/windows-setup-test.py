#!/usr/bin/env python3
"""The Windows setup, its uninstaller and the portable zip, tried under wine.

    windows-setup-test.py CASE BUILD

Each case starts from a wine prefix of its own, made afresh, with a home
folder of its own (wine links Documents and Desktop to it), and removes both
at the end. What is checked is read where Windows keeps it: the files, the
registry (reg query), the shortcut's own bytes.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

VERSION = "0.3"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kolbrant"
PROGRAMS = ["kolbrant.exe", "kolbrant-scan.exe"]
INSTALLED = sorted(PROGRAMS + ["LICENSE.txt", "README.txt", "Uninstall.exe"])


class Failure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failure(what)


class Prefix:
    """A fresh wine prefix and home folder under the build folder."""

    def __init__(self, build, case):
        self.root = tempfile.mkdtemp(prefix=f"setup-test-{case}-", dir=build)
        home = os.path.join(self.root, "home")
        os.mkdir(home)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        self.env.update(WINEPREFIX=os.path.join(self.root, "prefix"), WINEDEBUG="-all", HOME=home)
        self.wine("wineboot", "-i")
        self.profile = self.cmd("echo %USERPROFILE%").strip()
        self.install = self.profile + r"\AppData\Local\Programs\Kolbrant"
        self.documents = self.profile + r"\Documents\Kolbrant"
        self.shortcut = self.profile + r"\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Kolbrant.lnk"

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, *argv, check=True, timeout=120, input=None):
        streams = {"stdin": subprocess.DEVNULL} if input is None else {"input": input}
        result = subprocess.run(list(argv), env=self.env, capture_output=True, timeout=timeout,
                                **streams)
        if check and result.returncode != 0:
            raise Failure(f"{argv} exited {result.returncode}: {result.stderr.decode(errors='replace')}")
        return result

    def wine(self, *argv, check=True):
        result = self.run("wine", *argv, check=check)
        # Wine's programs go on in the background (an uninstaller's copy):
        # wait until every process of the prefix has ended.
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)
        return result

    def cmd(self, line):
        """A line run by a new cmd.exe, as a new console runs it; its output."""
        return self.wine("cmd", "/c", line, check=False).stdout.decode("utf-8", "replace")

    def unix(self, path):
        """The Linux path of a C: path of this prefix."""
        expect(path[:3].upper() == "C:\\", f"not on C: {path}")
        return os.path.join(self.env["WINEPREFIX"], "drive_c", *path[3:].split("\\"))

    def setup(self, setup, *arguments):
        self.wine(setup, "/S", *arguments)

    def registry(self, key, name=None):
        """The values of a key, {name: (type, data)}; {} when it is missing."""
        argv = ["reg", "query", key] + (["/v", name] if name else [])
        result = self.wine(*argv, check=False)
        values = {}
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            match = re.match(r"^    (\S+)    (REG_\w+)    (.*)$", line)
            if match:
                values[match[1]] = (match[2], match[3])
        return values

    def path_elements(self):
        value = self.registry(r"HKCU\Environment", "Path").get("Path", ("", ""))[1]
        return [element for element in value.split(";") if element]


def read_shortcut(path):
    """Target, working directory, icon location and index of a .lnk file, read
    from its bytes as the Shell Link format lays them out."""
    data = open(path, "rb").read()
    expect(struct.unpack_from("<I", data, 0)[0] == 0x4C, "not a shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    icon_index = struct.unpack_from("<i", data, 56)[0]
    at = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo: the local base path and its suffix
        size, _, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, at)
        if info_flags & 0x01:
            def text(offset):
                end = data.index(b"\0", at + offset)
                return data[at + offset:end].decode("mbcs" if os.name == "nt" else "cp1252")
            target = text(base) + text(suffix)
        at += size
    strings = {}
    unicode = flags & 0x80
    for bit, name in [(0x04, "name"), (0x08, "relative"), (0x10, "workdir"),
                      (0x20, "arguments"), (0x40, "icon")]:
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            width = 2 if unicode else 1
            raw = data[at:at + count * width]
            at += count * width
            # Wine counts a terminating NUL that Windows leaves out.
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
    return {"target": target, "workdir": strings.get("workdir"), "icon": strings.get("icon"),
            "icon_index": icon_index}


def files_in(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else None


def same_bytes(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


# The cases. Each gets a fresh prefix p, the build folder and the setup's path.

def case_install(p, build, setup):
    """A silent install puts the programs, the licence and the read-me in the
    install folder, and makes Documents\\Kolbrant."""
    p.setup(setup)
    expect(files_in(p.unix(p.install)) == INSTALLED, f"installed: {files_in(p.unix(p.install))}")
    expect(same_bytes(p.unix(p.install + r"\kolbrant.exe"), os.path.join(build, "kolbrant.exe")),
           "kolbrant.exe is the build's")
    expect(same_bytes(p.unix(p.install + r"\kolbrant-scan.exe"),
                      os.path.join(build, "cli", "kolbrant-scan.exe")), "kolbrant-scan.exe is the build's")
    expect(os.path.isdir(p.unix(p.documents)), "Documents\\Kolbrant made")
    readme = open(p.unix(p.install + r"\README.txt"), "rb").read()
    expect(readme.startswith(b"\xef\xbb\xbf") and b"\r\n" in readme and b"\n" not in readme.replace(b"\r\n", b""),
           "the read-me is marked UTF-8 with CR LF")


def case_shortcut(p, build, setup):
    """The Start-menu shortcut starts kolbrant.exe in Documents\\Kolbrant,
    with the program's icon."""
    p.setup(setup)
    link = read_shortcut(p.unix(p.shortcut))
    program = p.install + r"\kolbrant.exe"
    expect(link["target"] == program, f"target {link['target']!r}")
    expect(link["workdir"] == p.documents, f"start in {link['workdir']!r}")
    expect((link["icon"], link["icon_index"]) == (program, 0), f"icon {link['icon']!r},{link['icon_index']}")


def case_registry(p, build, setup):
    """The uninstall entry's values, and the install folder added once to the
    user's PATH after what it held, which keeps its variables."""
    p.wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ",
           "/d", r"C:\tools;%USERPROFILE%\bin", "/f")
    p.setup(setup)
    entry = p.registry(UNINSTALL_KEY)
    uninstaller = p.install + r"\Uninstall.exe"
    expected = {
        "DisplayName": ("REG_SZ", "Kolbrant"),
        "DisplayVersion": ("REG_SZ", VERSION),
        "Publisher": ("REG_SZ", "Kolbrant contributors"),
        "DisplayIcon": ("REG_SZ", p.install + r"\kolbrant.exe,0"),
        "InstallLocation": ("REG_SZ", p.install),
        "UninstallString": ("REG_SZ", f'"{uninstaller}"'),
        "QuietUninstallString": ("REG_SZ", f'"{uninstaller}" /S'),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    for name, value in expected.items():
        expect(entry.get(name) == value, f"{name}: {entry.get(name)} instead of {value}")
    kind, size = entry.get("EstimatedSize", ("", "0"))
    folder = p.unix(p.install)
    kib = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)) // 1024
    expect(kind == "REG_DWORD" and abs(int(size, 16) - kib) <= 8, f"EstimatedSize {size} for {kib} KiB")
    path = p.registry(r"HKCU\Environment", "Path")["Path"]
    expect(path == ("REG_EXPAND_SZ", r"C:\tools;%USERPROFILE%\bin;" + p.install), f"PATH {path}")


def case_command(p, build, setup):
    """A new console finds kolbrant-scan by name after the setup, not before."""
    before = p.cmd("kolbrant-scan --version")
    expect("kolbrant-scan 0.3" not in before, "found before the setup")
    p.setup(setup)
    after = p.cmd("kolbrant-scan --version")
    expect(after == f"kolbrant-scan {VERSION}\n", f"printed {after!r}")
    # Started by name as an editor starts its language server: initialize is
    # answered on the pipe, shutdown and exit end it with 0.
    messages = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}},
                {"jsonrpc": "2.0", "id": 2, "method": "shutdown"}, {"jsonrpc": "2.0", "method": "exit"}]
    bodies = [json.dumps(m).encode() for m in messages]
    served = p.run("wine", "cmd", "/c", "kolbrant-scan --lsp", check=False,
                   input=b"".join(b"Content-Length: %d\r\n\r\n" % len(b) + b for b in bodies))
    subprocess.run(["wineserver", "-w"], env=p.env, timeout=120)
    expect(served.returncode == 0 and b'"serverInfo":{"name":"kolbrant-scan","version":"0.3"}' in served.stdout,
           f"--lsp exited {served.returncode}: {served.stdout[:300]!r}")


def case_window(p, build, setup):
    """Started through its shortcut, the window writes conf.ini into
    Documents\\Kolbrant when it is closed."""
    p.setup(setup)
    conf = os.path.join(p.unix(p.documents), "conf.ini")
    # start.exe opens the link as Explorer does; the window outlives it.
    subprocess.run(["wine", "start", p.shortcut], env=p.env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)
    # The window writes conf.ini at its start too: once it has, it goes, so
    # that the one found afterwards is the close's.
    for _ in range(300):
        if os.path.exists(conf) and open(conf, "rb").read().endswith(b"\r\n"):
            break
        time.sleep(0.1)
    else:
        raise Failure("the window never started in Documents\\Kolbrant")
    os.remove(conf)
    for _ in range(30):
        # taskkill without /f asks the program's windows to close (WM_CLOSE).
        p.run("wine", "taskkill", "/im", "kolbrant.exe", check=False)
        if os.path.exists(conf):
            break
        time.sleep(0.5)
    subprocess.run(["wineserver", "-w"], env=p.env, timeout=60)
    expect(os.path.exists(conf), "no conf.ini written at close")
    expect(open(conf, "rb").read() == p.profile.encode() + b"\\Desktop\r\n",
           f"conf.ini holds {open(conf, 'rb').read()!r}")
    expect(not os.path.exists(p.unix(p.install + r"\conf.ini")), "conf.ini in the install folder")


def case_running(p, build, setup):
    """While Kolbrant runs, a silent setup and a silent uninstall fail with
    exit code 3 and change nothing; once it is closed, both go through."""
    p.setup(setup)
    program = p.install + r"\kolbrant.exe"
    before = open(p.unix(program), "rb").read()
    window = subprocess.Popen(["wine", program], env=p.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              cwd=p.unix(p.documents))
    conf = os.path.join(p.unix(p.documents), "conf.ini")
    for _ in range(300):
        if os.path.exists(conf):
            break
        time.sleep(0.1)
    else:
        raise Failure("the window never started")
    try:
        setup_again = p.run("wine", setup, "/S", check=False)
        expect(setup_again.returncode == 3, f"the setup exited {setup_again.returncode} while it ran")
        expect(open(p.unix(program), "rb").read() == before, "kolbrant.exe changed")
        # Run in place (_?=) the uninstaller's own exit code is seen; run
        # plainly it goes on in a copy of itself, and changes nothing either.
        uninstaller = p.install + r"\Uninstall.exe"
        in_place = p.run("wine", uninstaller, "/S", "_?=" + p.install, check=False)
        expect(in_place.returncode == 3, f"the uninstaller exited {in_place.returncode} while it ran")
        p.run("wine", uninstaller, "/S", check=False)
        for _ in range(50):  # the copy's time to act, had it acted
            time.sleep(0.1)
        expect(files_in(p.unix(p.install)) == INSTALLED, f"left: {files_in(p.unix(p.install))}")
        # Asked without waiting for the prefix's processes: the window is one.
        entry = p.run("wine", "reg", "query", UNINSTALL_KEY, check=False)
        expect(entry.returncode == 0 and b"InstallLocation" in entry.stdout, "the entry went")
    finally:
        for _ in range(30):
            p.run("wine", "taskkill", "/im", "kolbrant.exe", check=False)
            if window.poll() is not None:
                break
            time.sleep(0.5)
        window.wait(timeout=60)
    p.setup(setup)
    p.wine(p.install + r"\Uninstall.exe", "/S")
    expect(not os.path.exists(p.unix(p.install)), f"left after the close: {files_in(p.unix(p.install))}")


def case_reinstall(p, build, setup):
    """Installed again, over itself or into another folder, one install
    remains: one entry, one PATH element, the earlier folder gone."""
    p.setup(setup)
    p.setup(setup)
    expect(p.path_elements() == [p.install], f"PATH after two installs: {p.path_elements()}")
    expect(files_in(p.unix(p.install)) == INSTALLED, "the files after two installs")
    other = r"C:\Kolbrant"
    p.setup(setup, "/D=" + other)
    expect(p.path_elements() == [other], f"PATH after moving: {p.path_elements()}")
    expect(p.registry(UNINSTALL_KEY, "InstallLocation")["InstallLocation"][1] == other, "InstallLocation")
    expect(not os.path.exists(p.unix(p.install)), "the earlier folder stays")
    expect(files_in(p.unix(other)) == INSTALLED, "the files in the new folder")
    uninstall_keys = p.wine("reg", "query", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall").stdout
    expect(uninstall_keys.decode().count("Kolbrant") == 1, "one uninstall entry")


def case_uninstall(p, build, setup):
    """The silent uninstall removes the programs, the shortcut, the entry and
    the PATH element, and leaves Documents\\Kolbrant as the user left it."""
    p.wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", r"C:\tools", "/f")
    p.setup(setup)
    work = p.unix(p.documents)
    for name in ["vystup.txt", "vystupBB.txt", "conf.ini"]:
        open(os.path.join(work, name), "wb").write(b"x\r\n")
    p.wine(p.install + r"\Uninstall.exe", "/S")
    expect(not os.path.exists(p.unix(p.install)), f"left: {files_in(p.unix(p.install))}")
    expect(not os.path.exists(p.unix(p.shortcut)), "the shortcut stays")
    expect(p.registry(UNINSTALL_KEY) == {}, "the entry stays")
    expect(p.path_elements() == [r"C:\tools"], f"PATH {p.path_elements()}")
    expect(files_in(work) == ["conf.ini", "vystup.txt", "vystupBB.txt"], f"Documents\\Kolbrant: {files_in(work)}")


def case_zip(p, build, setup):
    """The portable zip holds both programs, the licence and the read-me."""
    with zipfile.ZipFile(os.path.join(build, f"kolbrant-{VERSION}-win64.zip")) as archive:
        names = sorted(archive.namelist())
        expect(names == sorted(PROGRAMS + ["LICENSE.txt", "README.txt"]), f"zip holds {names}")
        expect(archive.read("kolbrant-scan.exe") == open(os.path.join(build, "cli", "kolbrant-scan.exe"), "rb").read(),
               "kolbrant-scan.exe is the build's")
        readme = archive.read("README.txt").decode("utf-8-sig")
    # In both languages: a folder of one's own, not Program Files.
    expect("vlastní složky" in readme and "folder of your\r\nown" in readme, "the read-me's advice")
    expect(readme.count("Program\r\nFiles") + readme.count("Program Files") == 2, "Program Files named in both")


def case_signing(p, build, setup):
    """With a certificate given, the packages come signed: osslsigncode finds
    each signature and that it covers its file (a byte changed breaks it), and
    the password shows nowhere. The certificate is a throwaway, self-signed
    one that nobody trusts; verify is told to trust it."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    work = os.path.join(p.root, "signing")
    os.mkdir(work)
    key, cert, pkcs12 = (os.path.join(work, n) for n in ["key.pem", "cert.pem", "cert.p12"])
    password = "kolbrant-throwaway-Secret-42"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=Kolbrant test, not trusted",
                    "-addext", "extendedKeyUsage=codeSigning"], check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", pkcs12,
                    "-passout", "env:KOLBRANT_SIGN_PASSWORD"], check=True, capture_output=True,
                   env=dict(os.environ, KOLBRANT_SIGN_PASSWORD=password))
    env = dict(os.environ, KOLBRANT_SIGN_PKCS12=pkcs12, KOLBRANT_SIGN_PASSWORD=password)
    env.pop("KOLBRANT_SIGN_TIMESTAMP_URL", None)
    made = subprocess.run(["bash", os.path.join(root, "scripts", "package-windows.sh"), build, VERSION,
                           "https://vemarik.cz/kolbrant", work], env=env, capture_output=True)
    output = made.stdout + made.stderr
    expect(made.returncode == 0, f"package-windows.sh: {output.decode(errors='replace')}")
    expect(password.encode() not in output, "the password was shown")
    expect(not [n for n in os.listdir(work) if n.startswith("package-stage")], "the stage stays")

    def verify(path):
        return subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path],
                              capture_output=True).stdout.decode(errors="replace")

    setup_signed = os.path.join(work, f"kolbrant-{VERSION}-setup.exe")
    with zipfile.ZipFile(os.path.join(work, f"kolbrant-{VERSION}-win64.zip")) as archive:
        archive.extractall(work)
    p.setup(setup_signed)
    signed = [setup_signed, p.unix(p.install + r"\Uninstall.exe")]
    signed += [os.path.join(work, n) for n in PROGRAMS] + [p.unix(p.install + "\\" + n) for n in PROGRAMS]
    for path in signed:
        report = verify(path)
        expect("Signature verification: ok" in report, f"{path}: {report}")
        digests = re.findall(r"(?:Current|Calculated) message digest\s*:\s*(\S+)", report)
        expect(len(digests) == 2 and digests[0] == digests[1], f"{path}: digests {digests}")
        expect("Message digest algorithm  : SHA256" in report or "SHA256" in report, f"{path}: not SHA-256")
    # A byte of the code changed: the signature no longer covers the file.
    tampered = os.path.join(work, "tampered.exe")
    data = bytearray(open(os.path.join(work, "kolbrant-scan.exe"), "rb").read())
    data[len(data) // 3] ^= 0xFF
    open(tampered, "wb").write(data)
    expect("Signature verification: ok" not in verify(tampered), "a changed file still verifies")
    # Unsigned without a certificate.
    # The build's own programs stay as they were built.
    expect("Signature verification: ok" not in verify(os.path.join(build, "cli", "kolbrant-scan.exe")),
           "the build's kolbrant-scan.exe was signed in place")


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    case, build = sys.argv[1], os.path.abspath(sys.argv[2])
    setup = os.path.join(build, f"kolbrant-{VERSION}-setup.exe")
    prefix = Prefix(build, case)
    try:
        CASES[case](prefix, build, setup)
    except Failure as failure:
        print(f"{case}: {failure}", file=sys.stderr)
        return 1
    finally:
        prefix.close()
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
