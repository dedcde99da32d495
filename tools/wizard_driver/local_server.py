"""The local HTTPS download server as a child process, for the demo and the end-to-end test."""
import json
import signal
import subprocess
import time
from pathlib import Path


class LocalServer:
    """quenlark-download-server on 127.0.0.1:PORT (0: a free port, then in `port`) answering
    as `routes` say (the server's scenario format), recording every request in a JSON-lines
    file."""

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
        certs = Path(certs)
        with open(errors, "w") as error_stream:
            self.process = subprocess.Popen(
                [str(program), "--scenario", str(scenario), "--cert", str(certs / "server.pem"),
                 "--key", str(certs / "server.key"), "--port", str(port),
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
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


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
