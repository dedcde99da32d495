#!/usr/bin/env python3
"""quenlark-publish run as a program: `check` over every archive fixture, each compared with
the installer's own extraction step run by hand (quenlark-extract) and with the sentence the
table expects; `sign` and `verify` with keys made by minisign (with and without a password),
against the keys given or read from a build folder, refusing a key the installer does not
know; `layout` with its sums, and nothing written when it fails.

usage: publish_test.py PUBLISH EXTRACT BUILD_DIR"""
import hashlib
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from e2e_test import Checks  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
FIXTURES = SOURCE / "tests" / "fixtures" / "zip"
HOSTILE = ["bomb.zip", "xz_huge_dictionary.zip", "overlap_nested.zip", "overlap_shared.zip",
           "zip64_directory_outside.zip", "zip64_csize_huge.zip", "long_name_file.zip",
           "long_name_unsafe.zip"]
EXE = "quenlark-desktop.exe"
NOT_FOUND = f"{EXE} not found after extraction"

# What the installer does with each archive: the executable it finds, or its sentence.
EXPECTED = {
    "layout_top.zip": ("installs", EXE),
    "layout_one_down.zip": ("installs", f"app/{EXE}"),
    "layout_both.zip": ("installs", EXE),
    "layout_two_down.zip": ("refused", NOT_FOUND),
    "fail_html.zip": ("refused", "Failed to read zip: not a ZIP archive (no end-of-central-directory record)"),
    "fail_truncated.zip": ("refused", "Failed to read zip: not a ZIP archive (no end-of-central-directory record)"),
    "fail_multi_disk.zip": ("refused", "Failed to read zip: multi-disk archives are not supported"),
    "fail_encrypted.zip": ("refused", "Zip entry error: the entry is encrypted, and encrypted entries are not supported"),
    "fail_aes.zip": ("refused", "Zip entry error: the entry is encrypted, and encrypted entries are not supported"),
    "fail_unknown_method.zip": ("refused", "Zip entry error: unsupported compression method 98 (PPMd)"),
    "fail_local_name.zip": ("refused", "Zip entry error: the local header's name differs from the central directory's"),
    "fail_crc.zip": ("refused", "Extract error: CRC-32 mismatch: the data gives 0xe8b88597, the archive says 0x55b3a7a9"),
    "fail_cut_stream.zip": ("refused", "Extract error: the compressed data ends early"),
    "fail_too_long.zip": ("refused", "Extract error: the data is longer than the entry's declared size"),
    "fail_mkdir.zip": ("refused", "Mkdir error: Not a directory"),
    "fail_file_create.zip": ("refused", "File create error: Is a directory"),
    "overlap_nested.zip": ("refused", "Zip entry error: the entry overlaps another entry's data"),
    "overlap_shared.zip": ("refused", "Zip entry error: the entry overlaps another entry's data"),
    "zip64_directory_outside.zip": ("refused", "Failed to read zip: the central directory lies outside the file"),
    "zip64_csize_huge.zip": ("refused", "Zip entry error: the entry's data runs past the end of the file"),
    "xz_huge_dictionary.zip": ("refused", "Extract error: the stream needs more memory than allowed"),
    "long_name_file.zip": ("refused", "File create error: File name too long"),
    "fail_local_method.zip": ("refused", "Zip entry error: the local header's compression method differs from the central directory's"),
    "fail_crc_midway.zip": ("refused", "Extract error: CRC-32 mismatch: the data gives 0xe8b88597, the archive says 0xd9583520"),
    "gen_only_unsafe.zip": ("refused", NOT_FOUND),
    # Every method the installer decodes, made by the tools named in the file names.
    **{name: ("installs", EXE) for name in [
        "7z_bzip2.zip", "7z_deflate64.zip", "7z_lzma.zip", "7z_lzma_no_end_marker.zip", "gen_comment_decoy.zip",
        "gen_deflate64_long.zip", "gen_duplicates.zip", "gen_encoded_names.zip", "gen_names.zip",
        "gen_windows_aliases.zip", "gen_windows_names.zip", "gen_xz.zip", "gen_zip64.zip", "gen_zstd.zip",
        "infozip_deflate.zip", "infozip_stored.zip", "py_bzip2.zip", "py_descriptors.zip", "py_lzma.zip",
        "py_zip64.zip", "bomb.zip", "long_name_unsafe.zip"]},
}


def run(*command, stdin=None):
    return subprocess.run([str(c) for c in command], capture_output=True, text=True, input=stdin)


def installer_outcome(extract, archive, work):
    """The installer's extraction step on a copy (it deletes the archive it unpacked)."""
    shutil.rmtree(work, ignore_errors=True)
    (work / "Quenlark").mkdir(parents=True)
    copy = work / "Quenlark" / "quenlark_download.zip"
    shutil.copyfile(archive, copy)
    ran = run(extract, copy, work / "Quenlark")
    if ran.returncode == 0:
        return "installs", Path(ran.stdout.strip()).relative_to(work / "Quenlark").as_posix()
    return "refused", ran.stderr.strip()


def check_table(checks, publish, extract, work):
    archives = sorted(FIXTURES.glob("*.zip"))
    subprocess.run([sys.executable, SOURCE / "tests" / "support" / "hostile_archives.py", work / "hostile", *HOSTILE],
                   check=True)
    archives += [work / "hostile" / name for name in HOSTILE]
    for archive in archives:
        name = archive.name
        installer = installer_outcome(extract, archive, work / "extract")
        ran = run(publish, "check", archive)
        if ran.returncode == 0:
            executable = next((line.split(": ", 1)[1] for line in ran.stdout.splitlines()
                               if line.startswith("executable: ")), "")
            ours = ("installs", executable)
        else:
            ours = ("refused", ran.stderr.strip())
        checks.expect(f"check {name}: {ours[0]} as the installer does ({installer[1]})", ours == installer,
                      f"check says {ours}, the installer {installer}")
        if name in EXPECTED:
            checks.expect(f"check {name}: {EXPECTED[name][1]}", ours == EXPECTED[name], ours)
        checks.expect(f"check {name}: exit status 0 or 1", ran.returncode in (0, 1), ran.returncode)
    seen = {a.name for a in archives}
    checks.expect("the table and the fixtures agree", set(EXPECTED) == seen, set(EXPECTED) ^ seen)
    report = run(publish, "check", FIXTURES / "layout_top.zip").stdout
    checks.expect("check reports the sizes and the peak disk need",
                  "unpacked size: " in report and "peak disk need: " in report, report)
    unsafe = run(publish, "check", work / "hostile" / "long_name_unsafe.zip").stdout
    checks.expect("check names an entry the installer leaves out", "skipped (its name could reach" in unsafe, unsafe)


def key_pair(directory, name, password=None):
    directory.mkdir(parents=True, exist_ok=True)
    pub, key = directory / f"{name}.pub", directory / f"{name}.key"
    if password is None:
        run("minisign", "-G", "-f", "-W", "-p", pub, "-s", key)
    else:
        run("minisign", "-G", "-f", "-p", pub, "-s", key, stdin=f"{password}\n{password}\n")
    line = next(line for line in pub.read_text().splitlines() if line.startswith("RW"))
    return key, pub, line


def check_signing(checks, publish, build_dir, work):
    archive = work / "release-1.2.zip"
    shutil.copyfile(FIXTURES / "layout_top.zip", archive)
    keys = work / "keys"
    current, current_pub, current_line = key_pair(keys, "current")
    backup, _, backup_line = key_pair(keys, "backup")
    other, _, _ = key_pair(keys, "other")
    locked, locked_pub, locked_line = key_pair(keys, "locked", password="correct horse")
    both = f"{current_line};{backup_line}"
    signature = Path(f"{archive}.minisig")

    ran = run(publish, "sign", archive, "--key", current, "--public-keys", both)
    checks.expect("sign with the current key", ran.returncode == 0 and signature.exists(), ran.stderr)
    comment = signature.read_text().splitlines()[2] if signature.exists() else ""
    checks.expect("the trusted comment names the served file", "\tfile:quenlark-desktop.zip\t" in comment, comment)
    checks.expect("minisign accepts the signature", run("minisign", "-Vm", archive, "-x", signature, "-p", current_pub).returncode == 0)
    checks.expect("verify accepts it", run(publish, "verify", archive, signature, "--public-keys", both).returncode == 0)
    ran = run(publish, "verify", archive, signature, "--public-keys", backup_line)
    checks.expect("verify refuses it against the backup key alone",
                  ran.returncode == 1 and ran.stderr.startswith("Archive signature check failed: signed by an unknown key"), ran.stderr)
    tampered = work / "tampered.zip"
    tampered.write_bytes(archive.read_bytes() + b"\0")
    ran = run(publish, "verify", tampered, signature, "--public-keys", both)
    checks.expect("verify refuses other bytes",
                  ran.returncode == 1 and ran.stderr.strip() == "Archive signature check failed: the archive is not the one that was signed", ran.stderr)
    by_minisign = work / "by-minisign.minisig"
    shutil.copyfile(archive, work / "quenlark-desktop.zip")
    run("minisign", "-S", "-s", current, "-m", work / "quenlark-desktop.zip", "-x", by_minisign)
    checks.expect("verify accepts minisign's own signature",
                  run(publish, "verify", archive, by_minisign, "--public-keys", both).returncode == 0)

    signature.unlink()
    ran = run(publish, "sign", archive, "--key", other, "--public-keys", both)
    checks.expect("a key the installer does not know is refused",
                  ran.returncode == 1 and ran.stderr.startswith("Archive signature check failed: signed by an unknown key"), ran.stderr)
    checks.expect("the refusal wrote nothing", not signature.exists())

    password_file = work / "password"
    password_file.write_text("correct horse\n")
    ran = run(publish, "sign", archive, "--key", locked, "--public-keys", locked_line, "--password-file", password_file)
    checks.expect("a key with a password, from a file", ran.returncode == 0, ran.stderr)
    checks.expect("minisign accepts that signature",
                  run("minisign", "-Vm", archive, "-x", signature, "-p", locked_pub).returncode == 0)
    signature.unlink(missing_ok=True)
    ran = run(publish, "sign", archive, "--key", locked, "--public-keys", locked_line, stdin="wrong\n")
    checks.expect("a wrong password on standard input is refused, nothing written",
                  ran.returncode == 1 and ran.stderr.strip() == "Wrong password for this secret key."
                  and not signature.exists(), ran.stderr)

    # The keys of a real build: this build's throw-away key pair, read through its cache.
    build_key = Path(build_dir) / "archive-signing" / "publisher.key"
    ran = run(publish, "sign", archive, "--key", build_key, "--build", build_dir, "--output", work / "build.minisig")
    checks.expect("sign --build with the build's key", ran.returncode == 0, ran.stderr)
    ran = run(publish, "sign", archive, "--key", current, "--build", build_dir, "--output", work / "refused.minisig")
    checks.expect("sign --build refuses a key that build does not hold",
                  ran.returncode == 1 and not (work / "refused.minisig").exists(), ran.stderr)
    fake_build = work / "release-build"
    fake_build.mkdir()
    (fake_build / "CMakeCache.txt").write_text(f"QUENLARK_ARCHIVE_PUBLIC_KEYS:STRING={backup_line};{current_line}\n")
    checks.expect("sign --build reads QUENLARK_ARCHIVE_PUBLIC_KEYS from the cache",
                  run(publish, "sign", archive, "--key", backup, "--build", fake_build).returncode == 0)
    return backup_line


def check_layout(checks, publish, work, public_key):
    archive, signature = work / "release-1.2.zip", work / "release-1.2.zip.minisig"
    out = work / "upload"
    out.mkdir()
    ran = run(publish, "layout", archive, signature, out, "--public-keys", public_key)
    checks.expect("layout", ran.returncode == 0, ran.stderr)
    checks.expect("layout writes the two served names and nothing else",
                  sorted(p.name for p in out.iterdir()) == ["quenlark-desktop.zip", "quenlark-desktop.zip.minisig"],
                  list(out.iterdir()))
    for name, source in (("quenlark-desktop.zip", archive), ("quenlark-desktop.zip.minisig", signature)):
        data = source.read_bytes()
        checks.expect(f"{name} is the given file", (out / name).read_bytes() == data)
        for digest in (hashlib.blake2b(data).hexdigest(), hashlib.sha256(data).hexdigest(), f"size: {len(data)} bytes"):
            checks.expect(f"layout prints {digest[:16]}… for {name}", digest in ran.stdout, ran.stdout)
    empty = work / "upload-failed"
    empty.mkdir()
    for what, command in (("a missing signature", [archive, work / "no-such.minisig", empty]),
                          ("a signature of other bytes", [work / "tampered.zip", signature, empty,
                                                          "--public-keys", public_key])):
        ran = run(publish, "layout", *command)
        checks.expect(f"layout with {what} fails and writes nothing",
                      ran.returncode == 1 and list(empty.iterdir()) == [], (ran.stderr, list(empty.iterdir())))


def main(argv):
    publish, extract, build_dir = argv
    checks = Checks("publish_tool")
    with tempfile.TemporaryDirectory(prefix="quenlark-publish-test.") as temp:
        work = Path(temp)
        check_table(checks, publish, extract, work)
        signed_by = check_signing(checks, publish, build_dir, work)
        check_layout(checks, publish, work, signed_by)
    if checks.failed:
        print("FAILED:\n  " + "\n  ".join(checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
