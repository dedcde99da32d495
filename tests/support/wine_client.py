"""What the tests that run our Windows programs under Wine share: Unix paths handed over as
Windows paths, and an archive signed as a publisher signs it."""
import shutil
import subprocess
from pathlib import Path


def windows_path(path):
    """Wine's drive Z: is the Unix root."""
    return "Z:" + str(path).replace("/", "\\")


def fresh_work_with_certs(work, make_certs, *names):
    """Empties WORK and makes a test CA with a server certificate in WORK/NAME for each NAME;
    gives those folders."""
    shutil.rmtree(work, ignore_errors=True)
    Path(work).mkdir(parents=True)
    folders = [Path(work) / name for name in names]
    for folder in folders:
        subprocess.run([make_certs, str(folder)], check=True, capture_output=True)
    return folders


def sign_with_new_key(archive, work):
    """Makes a publisher key pair in WORK and signs ARCHIVE with it; returns the public key line
    for the client and the signature's path."""
    key = Path(work) / "publisher"
    subprocess.run(["minisign", "-G", "-f", "-W", "-p", f"{key}.pub", "-s", f"{key}.key"],
                   check=True, capture_output=True)
    signature = Path(f"{archive}.minisig")
    subprocess.run(["minisign", "-S", "-s", f"{key}.key", "-m", str(archive), "-x", str(signature)],
                   check=True, capture_output=True)
    return Path(f"{key}.pub").read_text().splitlines()[1], signature
