"""The local HTTPS download server and the tests' tunnelling proxy as child processes, for the
demo and the tests that run whole programs."""
import json
import shutil
import signal
import subprocess
import time
from pathlib import Path


class LocalServer:
    """quenlark-download-server on 127.0.0.1:PORT (0: a free port, then in `port`) answering
    as `routes` say (the server's scenario format), recording every request in a JSON-lines
    file. HTTPS with the certificates in `certs`, or plain HTTP when it is None."""

    def __init__(self, program, certs, port, work_dir, routes):
        work_dir = Path(work_dir)
        work_dir.mkdir(parents=True, exist_ok=True)
        self.request_log = work_dir / "requests.jsonl"
        self.request_log.unlink(missing_ok=True)
        scenario = work_dir / "scenario.json"
        scenario.write_text(json.dumps({"routes": routes}))
        ready = work_dir / "server.port"
        ready.unlink(missing_ok=True)
        errors = work_dir / "server.err"
        transport = ["--plain"] if certs is None else [
            "--cert", str(Path(certs) / "server.pem"), "--key", str(Path(certs) / "server.key")]
        with open(errors, "w") as error_stream:
            self.process = subprocess.Popen(
                [str(program), "--scenario", str(scenario), *transport, "--port", str(port),
                 "--log", str(self.request_log), "--ready-file", str(ready)],
                stdout=subprocess.DEVNULL, stderr=error_stream)
        deadline = time.monotonic() + 15
        while not ready.exists():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"the download server did not start on port {port}: {errors.read_text()}")
            time.sleep(0.05)
        self.port = int(ready.read_text())

    def requests(self):
        """Every request so far, as the server recorded it."""
        if not self.request_log.exists():
            return []
        return [json.loads(line) for line in self.request_log.read_text().splitlines() if line]

    def stop(self):
        stop_process(self.process)


class LocalProxy:
    """quenlark-connect-proxy on 127.0.0.1 on a free port (then in `port`), tunnelling to local
    servers or, with `demand_credentials`, answering every request with 407; it records the
    target of every request in a log."""

    def __init__(self, program, work_dir, demand_credentials=False):
        work_dir = Path(work_dir)
        work_dir.mkdir(parents=True, exist_ok=True)
        self.log = work_dir / "proxy.log"
        self.log.unlink(missing_ok=True)
        ready = work_dir / "proxy.port"
        ready.unlink(missing_ok=True)
        args = [str(program), "--log", str(self.log), "--ready-file", str(ready)]
        if demand_credentials:
            args.append("--demand-credentials")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while not ready.exists():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("the proxy did not start")
            time.sleep(0.05)
        self.port = int(ready.read_text())
        self.address = f"127.0.0.1:{self.port}"

    def targets(self):
        """The "host:port" of every request so far, in arrival order."""
        return self.log.read_text().split() if self.log.exists() else []

    def stop(self):
        stop_process(self.process)


def stop_process(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def fresh_work_dir(work_dir, make_certs):
    """Empties WORK_DIR and makes in WORK_DIR/certs a test CA and a server certificate for
    127.0.0.1 and localhost (with tools/download_server/make_test_certs.sh); gives that folder."""
    shutil.rmtree(work_dir, ignore_errors=True)
    certs = Path(work_dir) / "certs"
    certs.parent.mkdir(parents=True)
    subprocess.run([str(make_certs), str(certs)], check=True)
    return certs


def archive_route(archive, chunk_bytes=None, chunk_delay_ms=0, **extra):
    """A route serving the archive to both host names, in slow chunks when asked."""
    route = {"file": str(archive)}
    if chunk_bytes:
        route.update(chunks=[chunk_bytes], chunk_delay_ms=chunk_delay_ms)
    route.update(extra)
    return route


def signature_route(signature, **extra):
    """A route serving a minisign signature beside the archive, to both host names."""
    route = {"path": "/quenlark-desktop.zip.minisig", "file": str(signature)}
    route.update(extra)
    return route
